/*
 * Renders a FormatError as a kind-specific prefix, then its detail, then "()" for unknown
 * functions. Also writes a list of errors, each started by a line feed and two blanks.
 */
#include "fluent/format_error.h"

#include "base/text_sink.h"

namespace fluent {

base::Result<void, base::OsError> FormatError::render(base::TextSink& sink) const {
  std::string_view prefix;
  std::string_view suffix;
  switch (kind_) {
    case Kind::UnknownVariable:
      prefix = "Unknown variable: $";
      break;
    case Kind::UnknownMessage:
      prefix = "Unknown message: ";
      break;
    case Kind::UnknownTerm:
      prefix = "Unknown term: -";
      break;
    case Kind::UnknownAttribute:
      prefix = "Unknown attribute: ";
      break;
    case Kind::NoValue:
      prefix = "No value: ";
      break;
    case Kind::UnknownFunction:
      prefix = "Unknown function: ";
      suffix = "()";
      break;
    case Kind::CyclicReference:
      prefix = "Cyclic reference: ";
      break;
    case Kind::TooManyPlaceables:
      prefix = "Too many placeables";
      break;
  }
  // For example, UnknownFunction with detail "NUMBER" writes "Unknown function: NUMBER()"; a
  // TooManyPlaceables detail follows its prefix with no separator.
  return base::write_parts(sink, prefix, detail_, suffix);
}

base::Result<void, base::OsError> render_error_list(base::TextSink& sink,
                                                    const std::vector<FormatError>& errors) {
  for (const FormatError& error : errors) {
    // The loop stops at the first failed write and returns that failure; an empty list writes
    // nothing.
    if (auto r = base::write_parts(sink, "\n  ", error); !r) return r;
  }
  return {};
}

}  // namespace fluent
