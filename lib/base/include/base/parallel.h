// Parts of one step run side by side on a few threads, for the long steps of a large input
// that fall apart into independent parts.
#pragma once

#include <cstddef>
#include <functional>

namespace base {

// The most parts run_parts runs at once.
inline constexpr std::size_t most_parallel_parts = 8;

// How many parts are worth running at once here: the processors this process may run on,
// at least 1 and at most `most` (and most_parallel_parts).
std::size_t parallel_parts(std::size_t most) noexcept;

// Runs part(i) for each i below `parts` (at most most_parallel_parts), part 0 on the
// calling thread and each other one on a thread of its own with a stack of 1 MiB, and
// returns when all have ended. A part whose thread cannot be started runs on the calling
// thread instead, so every part runs whatever the limits on threads or memory. `part`
// must not throw.
void run_parts(std::size_t parts, const std::function<void(std::size_t)>& part) noexcept;

}  // namespace base
