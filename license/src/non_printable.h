// Which characters a value description writes as a \u{...} escape.
#pragma once

namespace license {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// True for control, format, surrogate, private-use and unassigned code points and for
// separators other than U+0020 (Unicode 14.0 general categories).
bool is_non_printable(char32_t c);

}  // namespace license
