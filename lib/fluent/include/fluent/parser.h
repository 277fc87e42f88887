// Parsing a Fluent resource, with the error recovery of the Fluent grammar's Junk rule.
#pragma once

#include <string_view>
#include <vector>

#include "fluent/ast.h"
#include "fluent/syntax_error.h"

namespace fluent {

struct ParseResult {
  Resource resource;
  // One error per Junk entry, in the order of the text.
  std::vector<SyntaxError> errors;
};

// Reads the whole of `source`. Never fails as a whole: an entry that does not parse
// becomes Junk (up to the next line that may start an entry) and adds its error.
ParseResult parse_resource(std::string_view source);

}  // namespace fluent
