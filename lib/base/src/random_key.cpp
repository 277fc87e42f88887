#include "base/random_key.h"

#include <sys/random.h>

#include <cstdint>
#include <ctime>

namespace base {

std::uint64_t draw_random_key() noexcept {
  std::uint64_t key = 0;
  // Up to 256 bytes come whole and are not interrupted by signals once the pool is ready.
  if (::getrandom(&key, sizeof key, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof key)) {
    return key;
  }
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (static_cast<std::uint64_t>(now.tv_sec) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
         (reinterpret_cast<std::uintptr_t>(&now) * 0x9e3779b97f4a7c15ULL);
}

std::uint64_t process_random_key() noexcept {
  static const std::uint64_t key = draw_random_key();
  return key;
}

}  // namespace base
