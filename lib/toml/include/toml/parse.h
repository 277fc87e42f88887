// Parsing a TOML 1.0.0 text into a Document.
#pragma once

#include <string_view>

#include "base/result.h"
#include "toml/document.h"
#include "toml/parse_error.h"

namespace toml {

// How deep arrays and inline tables may nest inside one another; the segments of a dotted
// key or a table header count as well.
inline constexpr int max_nesting_depth = 128;

// Parses a complete UTF-8 text; a byte-order mark at the very start is skipped. Stops at
// the first error. The Document borrows `text`.
base::Result<Document, ParseError> parse(std::string_view text);

}  // namespace toml
