#include "base/parallel.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>

namespace base {
namespace {

// A part's thread gets a stack of its own of this size, not the 8 MiB of a default
// thread: under a limit on address space (ulimit -v) the stacks, which the C library
// keeps for reuse after their threads end, left too little room for the rest of a run
// that succeeds without threads (metrics-1e6 under 80 MiB). A radix sort on this stack
// recurses about 40 levels of 7 KiB.
constexpr std::size_t part_stack_bytes = std::size_t{1} << 20;

}  // namespace

std::size_t parallel_parts(std::size_t most) noexcept {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int processors =
      sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  return std::clamp<std::size_t>(static_cast<std::size_t>(processors), 1,
                                 std::min(most, most_parallel_parts));
}

// A thread of the crew: it runs part `index` of each step.
struct PartCrew::Member {
  Shared* shared = nullptr;
  std::size_t index = 0;

  static void* serve(void* self);
};

// What the crew's threads share with the caller: the step to run, counted by its
// generation, and how many threads are still at it.
struct PartCrew::Shared {
  std::mutex mutex;
  std::condition_variable step_posted;
  std::condition_variable step_done;
  const std::function<void(std::size_t)>* part = nullptr;
  std::uint64_t generation = 0;
  std::size_t running = 0;
  bool ending = false;
  std::size_t started = 0;  // threads 1 to started run parts 1 to started
  std::array<pthread_t, most_parallel_parts> threads{};
  std::array<Member, most_parallel_parts> members{};
};

void* PartCrew::Member::serve(void* self) {
  const Member& member = *static_cast<const Member*>(self);
  Shared& shared = *member.shared;
  std::uint64_t seen = 0;
  std::unique_lock lock(shared.mutex);
  while (true) {
    shared.step_posted.wait(lock, [&] { return shared.ending || shared.generation != seen; });
    if (shared.ending) return nullptr;
    seen = shared.generation;
    const std::function<void(std::size_t)>& part = *shared.part;
    lock.unlock();
    part(member.index);
    lock.lock();
    if (--shared.running == 0) shared.step_done.notify_one();
  }
}

PartCrew::PartCrew(std::size_t parts) noexcept
    : parts_(std::min(parts, most_parallel_parts)),
      shared_(parts_ > 1 ? new (std::nothrow) Shared : nullptr) {
  if (!shared_) return;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  (void)pthread_attr_setstacksize(&attributes, part_stack_bytes);
  // A thread that cannot be had (a limit on threads or on memory) leaves its part, and
  // those after it, to the caller.
  for (std::size_t i = 1; i < parts_; ++i) {
    Member& member = shared_->members[i];
    member = {shared_.get(), i};
    if (pthread_create(&shared_->threads[i], &attributes, Member::serve, &member) != 0) break;
    shared_->started = i;
  }
  (void)pthread_attr_destroy(&attributes);
}

PartCrew::~PartCrew() {
  if (!shared_) return;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->ending = true;
  }
  shared_->step_posted.notify_all();
  for (std::size_t i = 1; i <= shared_->started; ++i)
    (void)pthread_join(shared_->threads[i], nullptr);
}

void PartCrew::run(const std::function<void(std::size_t)>& part) noexcept {
  const std::size_t started = shared_ ? shared_->started : 0;
  if (started > 0) {
    {
      const std::lock_guard lock(shared_->mutex);
      shared_->part = &part;
      ++shared_->generation;
      shared_->running = started;
    }
    shared_->step_posted.notify_all();
  }
  if (parts_ > 0) part(0);
  for (std::size_t i = started + 1; i < parts_; ++i) part(i);
  if (started > 0) {
    std::unique_lock lock(shared_->mutex);
    shared_->step_done.wait(lock, [&] { return shared_->running == 0; });
  }
}

}  // namespace base
