// The ASCII vocabulary: classes of bytes, case mapping of one byte and of a text in place,
// and tables of byte classes. Every byte outside ASCII, UTF-8 included, belongs to no
// class and keeps its case.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace base {
namespace ascii {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_alpha(char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
constexpr bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - ('a' - 'A')) : c; }
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c + ('a' - 'A')) : c; }

// One flag per byte value, `predicate` of that byte: for scans that test each byte of a
// long run with one load.
template <class Predicate>
constexpr std::array<bool, 256> byte_table(Predicate predicate) {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = predicate(static_cast<char>(c));
  return table;
}

}  // namespace ascii

// Replaces each byte a-z by A-Z in [text, text + size); the length and UTF-8 validity
// are kept.
void to_ascii_upper(char* text, std::size_t size) noexcept;

inline void to_ascii_upper(std::string& text) noexcept { to_ascii_upper(text.data(), text.size()); }

}  // namespace base
