// The classes of bytes the reader tells apart, each defined once: every test of a byte
// and every scan of a run of bytes comes from these, TOML's own beside the ASCII ones.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#include "base/ascii.h"
#include "base/swar.h"

namespace toml::detail {

using base::ascii::byte_table;
using base::ascii::is_alpha;
using base::ascii::is_digit;

// The value of a hexadecimal digit (decimal ones included); 16 for any other byte.
constexpr int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 16;
}
// Printable ASCII: what a string or a comment holds with no further check.
constexpr bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x7F; }
// The whitespace within a line.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

inline constexpr auto bare_key_chars =
    byte_table([](char c) { return is_digit(c) || is_alpha(c) || c == '_' || c == '-'; });

// A bare key is made of ASCII letters, digits, '_' and '-'.
constexpr bool is_bare_key_char(char c) { return bare_key_chars[static_cast<unsigned char>(c)]; }

// Where the run of bytes of class `In` that starts at `at` ends in `text`.
template <bool (*In)(char)>
constexpr std::size_t run_end(std::string_view text, std::size_t at) {
  while (at < text.size() && In(text[at])) ++at;
  return at;
}

// The same classes eight bytes a step: each marks the high bit of the bytes of its class
// in a word.
inline base::swar::Word digit_bytes(base::swar::Word word) {
  return base::swar::bytes_in_range(word, '0', '9');
}
inline base::swar::Word bare_key_bytes(base::swar::Word word) {
  using base::swar::bytes_in_range;
  // Setting bit 5 folds A-Z onto a-z and takes no other byte into a-z.
  const base::swar::Word folded = word | base::swar::broadcast(0x20);
  return bytes_in_range(word, '0', '9') | bytes_in_range(folded, 'a', 'z') |
         bytes_in_range(word, '_', '_') | bytes_in_range(word, '-', '-');
}

// run_end for a class that has a word test: the runs of key characters and digits in a
// long table are a word or two, which a byte at a time ends with a mispredicted branch
// each. A run on 10^6 metrics takes 0.971 of the CPU time it takes a byte at a time
// (task-clock, median of 21 pairs, one CPU).
template <bool (*In)(char), base::swar::Word (*InWord)(base::swar::Word)>
std::size_t word_run_end(std::string_view text, std::size_t at) {
  using base::swar::word_bytes;
  while (text.size() - at >= word_bytes) {
    const base::swar::Word outside =
        ~InWord(base::swar::load(text.data() + at)) & base::swar::high_bits;
    if (outside != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(outside)
                                                                 : std::countl_zero(outside);
      return at + static_cast<std::size_t>(bit) / 8;
    }
    at += word_bytes;
  }
  return run_end<In>(text, at);
}

}  // namespace toml::detail
