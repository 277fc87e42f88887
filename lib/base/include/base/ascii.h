// ASCII case mapping that leaves every other byte, UTF-8 included, alone.
#pragma once

#include <cstddef>
#include <string>

namespace base {

// Replaces each byte a-z by A-Z in [text, text + size); the length and UTF-8 validity
// are kept.
void to_ascii_upper(char* text, std::size_t size) noexcept;

inline void to_ascii_upper(std::string& text) noexcept { to_ascii_upper(text.data(), text.size()); }

}  // namespace base
