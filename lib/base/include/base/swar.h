// Eight bytes at a time in one 64-bit word: the constants and byte tests of every scan
// that reads a text a word at a time. Each test sets the high bit of exactly the bytes
// it finds and no other bit, whatever the neighbouring bytes hold.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace base::swar {

using Word = std::uint64_t;
inline constexpr std::size_t word_bytes = sizeof(Word);

// `byte` in each of the eight bytes.
constexpr Word broadcast(std::uint8_t byte) { return 0x0101010101010101ULL * byte; }
inline constexpr Word high_bits = broadcast(0x80);
inline constexpr Word low_bits = broadcast(0x7F);

// The eight bytes at `at`, in the machine's order; `at` needs no alignment.
inline Word load(const char* at) noexcept {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
inline void store(char* at, Word word) noexcept { std::memcpy(at, &word, sizeof word); }

// The 4 or 8 bytes at `at` as a number whose most significant byte is the first, on a
// host of either byte order: words that compare as the bytes do, unsigned.
template <class Unsigned = Word>
Unsigned load_big_endian(const char* at) noexcept {
  static_assert(std::is_same_v<Unsigned, std::uint32_t> || std::is_same_v<Unsigned, Word>);
  Unsigned value;
  std::memcpy(&value, at, sizeof value);
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof value == 8) {
      value = __builtin_bswap64(value);
    } else {
      value = __builtin_bswap32(value);
    }
  }
  return value;
}

// Stores `value` at `at` with its most significant byte first: load_big_endian's inverse.
inline void store_big_endian(char* at, Word value) noexcept {
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
  std::memcpy(at, &value, sizeof value);
}

// The bytes of 0x80 and above: those that are not ASCII.
constexpr Word non_ascii_bytes(Word word) { return word & high_bits; }

// The bytes below `bound` (at most 0x80), compared as unsigned numbers.
constexpr Word bytes_below(Word word, std::uint8_t bound) {
  return ~((word & low_bits) + broadcast(static_cast<std::uint8_t>(0x80 - bound))) & ~word &
         high_bits;
}

// The bytes from `lo` to `hi` (lo <= hi < 0x80).
constexpr Word bytes_in_range(Word word, std::uint8_t lo, std::uint8_t hi) {
  return bytes_below(word, static_cast<std::uint8_t>(hi + 1)) & ~bytes_below(word, lo);
}

}  // namespace base::swar
