// hash_bytes: the hash of the byte strings that hash tables are keyed by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/swar.h"

namespace base {

// A word-at-a-time multiplicative hash of `bytes`, fast for the short keys and names of
// documents and archives; not for defence against chosen collisions beyond what `seed`,
// which any caller may vary, gives. Equal bytes and seeds hash alike wherever the bytes lie.
inline std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t seed) {
  const auto mix = [](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 32);
  };
  const auto load_four = [](const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return std::uint64_t{word};
  };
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
