#include "base/parallel.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>

namespace base {
namespace {

// A part's thread gets a stack of its own of this size, not the 8 MiB of a default
// thread: under a limit on address space (ulimit -v) the stacks, which the C library
// keeps for reuse after their threads end, left too little room for the rest of a run
// that succeeds without threads (metrics-1e6 under 80 MiB). A radix sort on this stack
// recurses about 40 levels of 7 KiB.
constexpr std::size_t part_stack_bytes = std::size_t{1} << 20;

struct PartCall {
  const std::function<void(std::size_t)>* part;
  std::size_t index;
};

void* run_part(void* call) {
  const auto* c = static_cast<const PartCall*>(call);
  (*c->part)(c->index);
  return nullptr;
}

}  // namespace

std::size_t parallel_parts(std::size_t most) noexcept {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int processors =
      sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  return std::clamp<std::size_t>(static_cast<std::size_t>(processors), 1,
                                 std::min(most, most_parallel_parts));
}

void run_parts(std::size_t parts, const std::function<void(std::size_t)>& part) noexcept {
  parts = std::min(parts, most_parallel_parts);
  std::array<PartCall, most_parallel_parts> calls{};
  std::array<pthread_t, most_parallel_parts> threads{};
  std::array<bool, most_parallel_parts> started{};
  pthread_attr_t attributes;
  const bool attributes_made = pthread_attr_init(&attributes) == 0;
  if (attributes_made) (void)pthread_attr_setstacksize(&attributes, part_stack_bytes);
  for (std::size_t i = 1; i < parts && attributes_made; ++i) {
    calls[i] = {&part, i};
    // A thread that cannot be had (a limit on threads or on memory) leaves its part to
    // this one.
    started[i] = pthread_create(&threads[i], &attributes, run_part, &calls[i]) == 0;
  }
  if (attributes_made) (void)pthread_attr_destroy(&attributes);
  if (parts > 0) part(0);
  for (std::size_t i = 1; i < parts; ++i) {
    if (started[i]) {
      (void)pthread_join(threads[i], nullptr);
    } else {
      part(i);
    }
  }
}

}  // namespace base
