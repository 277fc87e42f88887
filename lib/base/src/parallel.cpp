#include "base/parallel.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <exception>
#include <thread>

namespace base {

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
  std::array<std::jthread, most_parallel_parts> threads;
  std::array<bool, most_parallel_parts> left_over{};
  for (std::size_t i = 1; i < parts; ++i) {
    try {
      threads[i] = std::jthread([&part, i] { part(i); });
    } catch (const std::exception&) {
      left_over[i] = true;  // no thread to be had (or no memory for one): it runs here
    }
  }
  if (parts > 0) part(0);
  for (std::size_t i = 1; i < parts; ++i) {
    if (left_over[i]) part(i);
  }
  // The threads are joined as they go out of scope.
}

}  // namespace base
