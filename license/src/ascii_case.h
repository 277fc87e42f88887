// ASCII upper-casing that leaves every other byte, UTF-8 included, alone.
#pragma once

#include <string>

namespace license {

// Replaces each byte a-z by A-Z; the length and UTF-8 validity are kept.
inline void to_ascii_upper(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
}

}  // namespace license
