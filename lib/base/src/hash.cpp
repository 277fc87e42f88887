#include "base/hash.h"

#include <cstddef>
#include <cstring>

#include "base/swar.h"

namespace base {
namespace {

constexpr std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0xff51afd7ed558ccdULL;
  return h ^ (h >> 32);
}

std::uint64_t load_four(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t seed) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::uint64_t h = seed ^ (n * 0x9e3779b97f4a7c15ULL);
  // The tail is read with loads of fixed size, overlapping the bytes before it: a copy of
  // a variable size was a call to memcpy, a third of the hash's cost on 11-byte keys.
  if (n >= swar::word_bytes) {
    for (std::size_t i = 0; i + swar::word_bytes < n; i += swar::word_bytes) {
      h = mix(h, swar::load(p + i));
    }
    h = mix(h, swar::load(p + n - swar::word_bytes));
  } else if (n >= 4) {
    h = mix(h, load_four(p) | (load_four(p + n - 4) << 32));
  } else if (n > 0) {
    const auto byte = [p](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(p[i])};
    };
    h = mix(h, byte(0) | (byte(n / 2) << 8) | (byte(n - 1) << 16));
  }
  h ^= h >> 29;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 32);
}

}  // namespace base
