// Runs of bare-key characters and of digits found eight bytes a step, and up to sixteen
// digits converted without a multiplication per digit: the plain lines of a long table
// are a dozen key bytes and ten digits each, and a loop per byte paid a mispredicted
// branch at the end of every run. 10^5 plain lines: 145 K against 329 K mispredicted
// branches (callgrind) and 14.4 against 18.7 ms; 10^6: 122 against 154 ms
// (bench/toml parse_file, best of 30 side by side).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "char_class.h"

namespace toml::detail {
namespace byte_runs {

constexpr std::uint64_t each(std::uint8_t byte) { return 0x0101010101010101ULL * byte; }
constexpr std::uint64_t high_bits = each(0x80);
constexpr std::uint64_t low_bits = each(0x7F);

inline std::uint64_t load(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;  // little-endian: the first byte is the lowest
}

// The high bit of each byte of `t` (every byte below 0x80) that lies in [lo, hi]. No sum
// carries into the next byte: each stays at most 0xFF.
constexpr std::uint64_t in_range(std::uint64_t t, std::uint8_t lo, std::uint8_t hi) {
  return (t + each(static_cast<std::uint8_t>(0x80 - lo))) &
         ~(t + each(static_cast<std::uint8_t>(0x7F - hi))) & high_bits;
}
constexpr std::uint64_t equal_to(std::uint64_t t, std::uint8_t byte) {
  return ~((t ^ each(byte)) + low_bits) & high_bits;
}

// The high bit of each byte of `word` that is a bare-key character.
constexpr std::uint64_t bare_key_bytes(std::uint64_t word) {
  const std::uint64_t t = word & low_bits;
  const std::uint64_t letters = in_range(t | each(0x20), 'a', 'z');
  return (letters | in_range(t, '0', '9') | equal_to(t, '_') | equal_to(t, '-')) & ~word;
}
constexpr std::uint64_t digit_bytes(std::uint64_t word) {
  return in_range(word & low_bits, '0', '9') & ~word;
}

// The end of the run of bytes from `p` whose flags `Bytes` gives, `Byte` telling the
// same of one byte for the last few before `end`.
template <std::uint64_t (*Bytes)(std::uint64_t), bool (*Byte)(char)>
const char* run_end(const char* p, const char* end) {
  while (end - p >= 8) {
    const std::uint64_t others = ~Bytes(load(p)) & high_bits;
    if (others != 0) return p + __builtin_ctzll(others) / 8;
    p += 8;
  }
  while (p != end && Byte(*p)) ++p;
  return p;
}

inline bool is_digit_byte(char c) { return is_digit(c); }
inline bool is_bare_key_byte(char c) { return is_bare_key_char(c); }

}  // namespace byte_runs

inline const char* bare_key_end(const char* p, const char* end) {
  return byte_runs::run_end<byte_runs::bare_key_bytes, byte_runs::is_bare_key_byte>(p, end);
}
inline const char* digits_end(const char* p, const char* end) {
  return byte_runs::run_end<byte_runs::digit_bytes, byte_runs::is_digit_byte>(p, end);
}

// The value of the `count` (1 to 8) decimal digits at `p`, of which eight bytes may be read.
inline std::uint64_t eight_digits_value(const char* p, std::size_t count) {
  // The digits' values moved to the top bytes, the bytes below them zeros that lead.
  std::uint64_t digits = byte_runs::load(p) - byte_runs::each('0');
  digits <<= 8 * (8 - count);
  // Pairs of digits, then fours, then all eight, each step one multiplication.
  digits = (digits * 10) + (digits >> 8);
  digits = (((digits & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
            (((digits >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
           32;
  return digits & 0xFFFFFFFFULL;
}

}  // namespace toml::detail
