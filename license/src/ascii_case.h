// ASCII upper-casing that leaves every other byte, UTF-8 included, alone.
#pragma once

#include <cstddef>
#include <string>

namespace license {

// Replaces each byte a-z by A-Z; the length and UTF-8 validity are kept.
inline void to_ascii_upper(char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - ('a' - 'A'));
  }
}

inline void to_ascii_upper(std::string& text) { to_ascii_upper(text.data(), text.size()); }

}  // namespace license
