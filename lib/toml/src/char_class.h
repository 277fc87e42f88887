// The classes of bytes the reader tells apart, each defined once: every test of a byte
// and every scan of a run of bytes comes from these, TOML's own beside the ASCII ones.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/ascii.h"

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

}  // namespace toml::detail
