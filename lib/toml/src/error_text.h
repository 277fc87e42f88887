// Every text of ParseError: construct names, expected items, causes, structural messages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "toml/document.h"
#include "toml/parse.h"

namespace toml::detail {

struct KeySegment;

// What was being read when the error was found: the "invalid ..." line.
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

// The last line, saying why.
enum class Cause : std::uint8_t {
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

std::string syntax_message(Construct construct, std::initializer_list<Expected> expected,
                           Cause cause);

// The message of each fixed-text kind (OutOfRange, RecursionLimit, TooLarge, OutOfMemory).
std::string_view fixed_message(ParseError::Kind kind);

// "duplicate key `K` in document root" or "... in table `T`"; `table` is the dotted path
// of the table, empty for the root.
std::string duplicate_key_message(const KeySegment& key, std::span<const KeySegment> table);

// "dotted key `K` attempted to extend non-table type (KIND)".
std::string extend_non_table_message(std::span<const KeySegment> key, ValueKind found);

}  // namespace toml::detail
