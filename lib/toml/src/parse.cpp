#include "toml/parse.h"

#include <new>

#include "parser.h"

namespace toml {

base::Result<Document, ParseError> parse(std::string_view text) {
  // The document's arrays grow while it is read: memory running out there is the
  // reader's error value.
  try {
    detail::Parser parser(text);
    return parser.parse_document();
  } catch (const std::bad_alloc&) {
    return base::Unexpected(ParseError::out_of_memory());
  }
}

}  // namespace toml
