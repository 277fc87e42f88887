#include "toml/parse.h"

#include <new>

#include "error_text.h"
#include "parser.h"

namespace toml {

base::Result<void, base::OsError> ParseError::render(base::TextSink& sink) const {
  return sink.write(message);
}

base::Result<Document, ParseError> parse(std::string_view text) {
  // The one place where running out of memory becomes an error value: the document's
  // arrays grow while it is read.
  try {
    detail::Parser parser(text);
    return parser.parse_document();
  } catch (const std::bad_alloc&) {
    const auto kind = ParseError::Kind::OutOfMemory;
    return base::Unexpected(ParseError{std::string(detail::fixed_message(kind)), {0, 0}, kind});
  }
}

}  // namespace toml
