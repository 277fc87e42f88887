#include "toml/parse.h"

#include <new>

#include "parser.h"

namespace toml {

base::Result<Document, ParseError> parse(std::string_view text) {
  // The one place where running out of memory becomes an error value: the document's
  // arrays grow while it is read.
  try {
    detail::Parser parser(text);
    return parser.parse_document();
  } catch (const std::bad_alloc&) {
    return base::Unexpected(ParseError::out_of_memory());
  }
}

}  // namespace toml
