// ParseError: why a TOML text did not parse, and the bytes it is about.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "base/os_error.h"
#include "base/result.h"
#include "base/span.h"
#include "toml/value_kind.h"

namespace base {
class TextSink;
}

namespace toml {

// What was being read when a syntax error was found: the "invalid ..." line.
enum class Construct : std::uint8_t {
  None,
  Key,
  KeyValue,
  TableHeader,
  ArrayOfTablesHeader,
  Value,
  String,
  Integer,
  Float,
  Boolean,
  DateTime,
  Array,
  InlineTable,
  Comment,
};

// One item of the "expected ..." line.
enum class Expected : std::uint8_t {
  Key,
  BareKeyChar,
  Value,
  Equals,
  Dot,
  Comma,
  CloseBracket,
  CloseDoubleBracket,
  CloseBrace,
  Newline,
  Comment,
  Digit,
  HexDigit,
  OctalDigit,
  BinaryDigit,
  Quote,
  Apostrophe,
  TripleQuote,
  TripleApostrophe,
  Hyphen,
  Colon,
  TimeSeparator,
  Offset,
  True,
  False,
};

// The last line of a syntax error, saying why.
enum class Reason : std::uint8_t {
  None,
  UnknownEscape,
  NotScalarValue,
  ControlCharacter,
  InvalidUtf8,
  BareCarriageReturn,
  LeadingZero,
  MisplacedUnderscore,
  SignedPrefix,
  UpperCasePrefix,
  TooManyQuotes,
  MultilineKey,
  InlineTableNewline,
  TrailingComma,
  MonthRange,
  DayRange,
  HourRange,
  MinuteRange,
  SecondRange,
  OffsetRange,
  NotAValue,
};

// The message is composed when the error is rendered. A syntax error reads
// "invalid <construct>", then "expected <item>, <item>, ...", then its reason; any of the
// three lines may be absent. The other kinds read exactly:
//   duplicate key `K` in document root
//   duplicate key `K` in table `T`          (T the table's dotted name)
//   dotted key `K` attempted to extend non-table type (KIND)   (KIND from kind_name)
//   value is out of range                   (an integer or float beyond 64 bits)
//   recursion limit exceeded                (arrays, inline tables or key segments nested too deep)
//   document is larger than 4 GiB
//   out of memory
// Keys and table names show each segment bare when it can be written bare, otherwise as a
// basic string with escapes.
class ParseError {
 public:
  enum class Kind {
    Syntax,
    DuplicateKey,
    DottedKeyExtendsNonTable,
    OutOfRange,
    RecursionLimit,
    TooLarge,     // the text is 4 GiB or more
    OutOfMemory,  // the document did not fit in memory
  };

  // At most this many items make the "expected" line.
  static constexpr std::size_t max_expected = 3;

  // Aborts when `expected` holds more than max_expected items: a bug in the caller.
  static ParseError syntax(Construct construct, std::initializer_list<Expected> expected,
                           Reason reason, base::Span span);
  // `path` is the table's path (empty for the root), then the repeated key.
  static ParseError duplicate_key(std::vector<std::string> path, base::Span span);
  // `key` holds the segments of the dotted key up to the one that holds `found`.
  static ParseError dotted_key_extends_non_table(std::vector<std::string> key, ValueKind found,
                                                 base::Span span);
  static ParseError out_of_range(base::Span span) { return {Kind::OutOfRange, span}; }
  static ParseError recursion_limit(base::Span span) { return {Kind::RecursionLimit, span}; }
  static ParseError too_large() { return {Kind::TooLarge, {0, 0}}; }
  static ParseError out_of_memory() { return {Kind::OutOfMemory, {0, 0}}; }

  Kind kind() const;
  // Always set; begin <= end <= the text's size.
  base::Span span() const { return span_; }

  // Writes the message: its lines joined by '\n', no final line feed.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  struct Syntax {
    Construct construct;
    std::array<Expected, max_expected> expected;
    std::uint8_t expected_count;
    Reason reason;
  };
  struct DuplicateKey {
    std::vector<std::string> path;
  };
  struct ExtendsNonTable {
    std::vector<std::string> key;
    ValueKind found;
  };
  // Kinds with a fixed text carry only their kind.
  using Cause = std::variant<Syntax, DuplicateKey, ExtendsNonTable, Kind>;

  ParseError(Cause cause, base::Span span) : cause_(std::move(cause)), span_(span) {}

  Cause cause_;
  base::Span span_;
};

}  // namespace toml
