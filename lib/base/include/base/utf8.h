// UTF-8 helpers: validation, lossy conversion, decoding and encoding of scalar values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t replacement_character = U'\uFFFD';

// True when `text` is well-formed UTF-8 (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view text) noexcept;

// `text` with every ill-formed sequence replaced by U+FFFD, one per maximal
// subpart of an ill-formed sequence (the Unicode Standard's recommended practice).
std::string utf8_lossy(std::string_view text);

// Appends the UTF-8 encoding of the scalar value `c` to `out`.
void append_utf8(std::string& out, char32_t c);

struct DecodedScalar {
  char32_t value;      // U+FFFD for an ill-formed sequence
  std::size_t length;  // bytes consumed, at least 1
  bool valid;
};

// Decodes the scalar value that starts at `text[offset]` (offset < size).
DecodedScalar decode_utf8(std::string_view text, std::size_t offset) noexcept;

// The number of scalar values in `text`, counting each ill-formed subpart as one.
std::size_t count_scalars(std::string_view text) noexcept;

}  // namespace base
