// Parsing a TOML 1.0.0 text into a Document, and the error of a text that does not parse.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "base/span.h"
#include "base/text_sink.h"
#include "toml/document.h"

namespace toml {

// Why a text did not parse: a message of one or more lines and the bytes it is about.
//
// A syntax error reads "invalid <construct>" (key, string, table header, inline table,
// array, integer, float, ...), then "expected <item>, <item>, ...", then a cause; any of
// the three lines may be absent. The structural errors read exactly:
//   duplicate key `K` in document root
//   duplicate key `K` in table `T`          (T the table's dotted name)
//   dotted key `K` attempted to extend non-table type (KIND)   (KIND from kind_name)
//   value is out of range                   (an integer or float beyond 64 bits)
//   recursion limit exceeded                (arrays and inline tables nested too deep)
// Keys and table names show each segment bare when it can be written bare, otherwise as a
// basic string with escapes.
struct ParseError {
  enum class Kind {
    Syntax,
    DuplicateKey,
    DottedKeyExtendsNonTable,
    OutOfRange,
    RecursionLimit,
    TooLarge,     // the text is 4 GiB or more
    OutOfMemory,  // the document did not fit in memory
  };

  std::string message;  // lines joined by '\n', no final line feed
  base::Span span;      // always set; begin <= end <= text.size()
  Kind kind = Kind::Syntax;

  // Writes the message.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;
};

// How deep arrays and inline tables may nest inside one another.
inline constexpr int max_nesting_depth = 128;

// Parses a complete UTF-8 text; a byte-order mark at the very start is skipped. Stops at
// the first error. The Document borrows `text`.
base::Result<Document, ParseError> parse(std::string_view text);

}  // namespace toml
