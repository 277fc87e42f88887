// A secret key for hash tables that index hostile keys.
#pragma once

#include <cstdint>

namespace base {

// A 64-bit key drawn from the kernel's random source (getrandom) the first time it is
// asked for, the same for the rest of the process: keys cannot be chosen ahead of a run to
// collide under a hash seeded with it, whatever else about the process is known.
std::uint64_t process_random_key() noexcept;

// A fresh key from the same source. Before the kernel's pool is ready, early in boot, the
// clock and an address stand in rather than the call waiting.
std::uint64_t draw_random_key() noexcept;

}  // namespace base
