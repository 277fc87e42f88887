/*
 * Maps each DateReadError kind to a fixed English message and writes that message to a text sink
 * without a line end.
 */
#include "date/date_read_error.h"

#include <string_view>

#include "base/text_sink.h"

namespace date {
namespace {

std::string_view message(DateReadError::Kind kind) {
  switch (kind) {
    case DateReadError::Kind::InvalidCharacters:
      return "input contains invalid characters";
    case DateReadError::Kind::PrematureEnd:
      return "premature end of input";
    case DateReadError::Kind::TrailingInput:
      return "trailing input";
    case DateReadError::Kind::OutOfRange:
      return "input is out of range";
  }
  // Reached only for a value outside the four listed kinds; such a value reads as out of range.
  return "input is out of range";
}

}  // namespace

base::Result<void, base::OsError> DateReadError::render(base::TextSink& sink) const {
  return sink.write(message(kind_));
}

}  // namespace date
