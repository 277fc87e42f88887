// Character classes shared by the readers.
#pragma once

#include <array>
#include <cstddef>

namespace toml::detail {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A table of 256 flags, one per byte value, for the loops that scan keys and values.
template <class Predicate>
constexpr std::array<bool, 256> byte_table(Predicate predicate) {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = predicate(static_cast<char>(c));
  return table;
}

inline constexpr auto bare_key_chars =
    byte_table([](char c) { return is_digit(c) || is_alpha(c) || c == '_' || c == '-'; });

// A bare key is made of ASCII letters, digits, '_' and '-'.
constexpr bool is_bare_key_char(char c) { return bare_key_chars[static_cast<unsigned char>(c)]; }

}  // namespace toml::detail
