// Unicode character properties that text handling needs: white space and printability.
#pragma once

namespace base {

// True for the characters with the White_Space property (Unicode PropList.txt; the set
// has been stable since Unicode 6.3).
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// True for control, format, surrogate, private-use and unassigned code points and for
// separators other than U+0020 (Unicode 14.0 general categories).
bool is_non_printable(char32_t c) noexcept;

}  // namespace base
