// Where an error points in a text: line, column, the line itself and the caret count.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/span.h"

namespace license {

struct ErrorPosition {
  std::size_t line = 1;        // 1-based, counting line feeds
  std::size_t column = 1;      // 1-based, in Unicode scalar values
  std::string_view line_text;  // the line without its line feed (a CR stays)
  std::size_t carets = 1;      // at least 1

  friend bool operator==(const ErrorPosition&, const ErrorPosition&) = default;
};

// The position of `span` in `text`. A start at or past the end is counted from the
// last character of the text, one column further per byte beyond it. The carets cover
// the span but no more than the length of the line text.
ErrorPosition locate_error(std::string_view text, base::Span span);

}  // namespace license
