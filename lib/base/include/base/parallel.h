// Parts of one step run side by side on a few threads, for the long steps of a large input
// that fall apart into independent parts.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace base {

// The most parts a crew runs at once.
inline constexpr std::size_t most_parallel_parts = 8;

// How many parts are worth running at once here: the processors this process may run on,
// at least 1 and at most `most` (and most_parallel_parts).
std::size_t parallel_parts(std::size_t most) noexcept;

// Where part `part` begins when `count` items are dealt to `parts` parts in even shares;
// part `parts` begins at `count`.
constexpr std::size_t share_begin(std::size_t count, std::size_t parts, std::size_t part) {
  return count * part / parts;
}

// Threads kept for the steps of one task that falls apart into `parts` parts (at most
// most_parallel_parts) again and again: part 0 of each step runs on the calling thread
// and each other one on a thread of its own with a stack of 1 MiB, started once and
// waiting between steps. A part whose thread cannot be started runs on the calling thread
// instead, so every part runs whatever the limits on threads or memory.
class PartCrew {
 public:
  explicit PartCrew(std::size_t parts) noexcept;
  PartCrew(const PartCrew&) = delete;
  PartCrew& operator=(const PartCrew&) = delete;
  // Ends the threads.
  ~PartCrew();

  std::size_t parts() const noexcept { return parts_; }
  // Runs part(i) for each i below parts() and returns when all have ended. `part` must
  // not throw.
  void run(const std::function<void(std::size_t)>& part) noexcept;

 private:
  struct Shared;
  struct Member;

  std::size_t parts_;
  std::unique_ptr<Shared> shared_;
};

}  // namespace base
