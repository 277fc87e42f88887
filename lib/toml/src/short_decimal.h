// The short decimal rule: a decimal integer of so few digits that it cannot overflow 64
// bits, read without the checks of the general integer rules. The parser, the plain lines
// and the rows that read their values back from the text share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/swar.h"

namespace toml::detail {

inline constexpr std::size_t short_decimal_digits = 18;

// Whether `digits` (decimal digits, at least one) follow the rule: few enough, and no
// leading zero.
constexpr bool is_short_decimal(std::string_view digits) {
  return digits.size() <= short_decimal_digits && (digits[0] != '0' || digits.size() == 1);
}

// The value of the eight digits of `word`, the first digit its most significant byte.
inline std::uint64_t eight_digits_value(base::swar::Word word) {
  constexpr base::swar::Word bytes = 0x00FF00FF00FF00FFULL;
  constexpr base::swar::Word pairs = 0x0000FFFF0000FFFFULL;
  word -= base::swar::broadcast('0');
  word = ((word >> 8) & bytes) * 10 + (word & bytes);
  word = ((word >> 16) & pairs) * 100 + (word & pairs);
  return (word >> 32) * 10000 + (word & 0xFFFFFFFFULL);
}

// The value of text[begin, end), a short decimal with an optional sign. Eight digits a
// step, from the last, when the eight bytes before each group lie in the text (from byte 7
// on): a run on 10^6 metrics, whose limits have about ten digits, takes 0.990 of the CPU
// time it takes a digit a step (task-clock, median of 21 pairs, one CPU).
inline std::int64_t short_decimal_value(const char* text, std::size_t begin, std::size_t end) {
  const bool minus = text[begin] == '-';
  if (minus || text[begin] == '+') ++begin;
  std::uint64_t value = 0;
  if (begin >= base::swar::word_bytes - 1) {
    std::uint64_t scale = 1;
    for (std::size_t left = end - begin; left > 0;) {
      base::swar::Word word = base::swar::load_big_endian(text + end - base::swar::word_bytes);
      if (left < base::swar::word_bytes) {
        // The bytes before the group read as zeros.
        const base::swar::Word mask = (base::swar::Word{1} << (8 * left)) - 1;
        word = (word & mask) | (base::swar::broadcast('0') & ~mask);
        left = 0;
      } else {
        left -= base::swar::word_bytes;
        end -= base::swar::word_bytes;
      }
      value += eight_digits_value(word) * scale;
      scale *= 100000000;
    }
  } else {
    for (std::size_t k = begin; k < end; ++k) {
      value = value * 10 + static_cast<unsigned char>(text[k] - '0');
    }
  }
  const auto number = static_cast<std::int64_t>(value);
  return minus ? -number : number;
}

}  // namespace toml::detail
