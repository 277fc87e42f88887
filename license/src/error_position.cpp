/*
 * Turns the byte span of an error in a text into what the error shows: the 1-based line number,
 * the text of that line, the 1-based column counted in Unicode scalars, and how many carets mark
 * the span.
 */
#include "license/error_position.h"

#include <algorithm>

#include "base/utf8.h"

namespace license {

ErrorPosition locate_error(std::string_view text, base::Span span) {
  ErrorPosition where;
  const std::size_t start = span.begin;
  if (text.empty()) {
    where.column = 1 + start;
    return where;
  }
  // A start at or past the end belongs to the line of the last character, whose end
  // it lies beyond.
  const std::size_t anchor = std::min(start, text.size() - 1);
  const std::size_t counted_end = std::min(start, text.size());
  const std::size_t previous_feed = text.rfind('\n', anchor == 0 ? 0 : anchor - 1);
  const std::size_t line_start =
      (anchor == 0 || previous_feed == std::string_view::npos) ? 0 : previous_feed + 1;
  where.line = 1 + static_cast<std::size_t>(std::count(
                       text.begin(), text.begin() + static_cast<std::ptrdiff_t>(line_start), '\n'));
  const std::size_t line_end = std::min(text.find('\n', line_start), text.size());
  where.line_text = text.substr(line_start, line_end - line_start);
  where.column = 1 + base::count_scalars(text.substr(line_start, counted_end - line_start)) +
                 (start - counted_end);
  const std::size_t end = std::min(span.end, start + where.line_text.size());
  where.carets = std::max<std::size_t>(end > start ? end - start : 0, 1);
  return where;
}

}  // namespace license
