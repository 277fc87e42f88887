/*
 * Builds the text of parse error messages. syntax_message joins up to three lines, "invalid
 * <construct>", "expected …" and a cause, and leaves out any part given as None or empty. Keys are
 * written back as TOML would: bare when every byte is a letter, digit, `_` or `-`, otherwise as a
 * quoted basic string with escapes. Dotted paths join such segments with dots. fixed_message
 * covers the error kinds that need no key, and the duplicate-key and non-table messages are built
 * from the keys involved.
 */
#include "error_text.h"

#include <cstdio>

#include "key_segment.h"

namespace toml::detail {
namespace {

std::string_view construct_text(Construct construct) {
  switch (construct) {
    case Construct::None:
      return "";
    case Construct::Key:
      return "key";
    case Construct::KeyValue:
      return "key-value pair";
    case Construct::TableHeader:
      return "table header";
    case Construct::ArrayOfTablesHeader:
      return "array of tables header";
    case Construct::Value:
      return "value";
    case Construct::String:
      return "string";
    case Construct::Integer:
      return "integer";
    case Construct::Float:
      return "float";
    case Construct::Boolean:
      return "boolean";
    case Construct::DateTime:
      return "date-time";
    case Construct::Array:
      return "array";
    case Construct::InlineTable:
      return "inline table";
    case Construct::Comment:
      return "comment";
  }
  return "";
}

std::string_view expected_text(Expected item) {
  switch (item) {
    case Expected::Key:
      return "key";
    case Expected::BareKeyChar:
      // The quotes are listed because a key may also begin as a basic or a literal string.
      return "letter, digit, `_`, `-`, `\"`, `'`";
    case Expected::Value:
      return "value";
    case Expected::Equals:
      return "`=`";
    case Expected::Dot:
      return "`.`";
    case Expected::Comma:
      return "`,`";
    case Expected::CloseBracket:
      return "`]`";
    case Expected::CloseDoubleBracket:
      return "`]]`";
    case Expected::CloseBrace:
      return "`}`";
    case Expected::Newline:
      return "newline";
    case Expected::Comment:
      return "comment";
    case Expected::Digit:
      return "digit";
    case Expected::HexDigit:
      return "hexadecimal digit";
    case Expected::OctalDigit:
      return "octal digit";
    case Expected::BinaryDigit:
      return "binary digit";
    case Expected::Quote:
      return "`\"`";
    case Expected::Apostrophe:
      return "`'`";
    case Expected::TripleQuote:
      return "`\"\"\"`";
    case Expected::TripleApostrophe:
      return "`'''`";
    case Expected::Hyphen:
      return "`-`";
    case Expected::Colon:
      return "`:`";
    case Expected::TimeSeparator:
      return "`T`, space";
    case Expected::Offset:
      return "`Z`, `+`, `-`";
    case Expected::True:
      return "`true`";
    case Expected::False:
      return "`false`";
  }
  return "";
}

std::string_view cause_text(Cause cause) {
  switch (cause) {
    case Cause::None:
      return "";
    case Cause::UnknownEscape:
      return "unknown escape sequence";
    case Cause::NotScalarValue:
      return "escape is not a Unicode scalar value";
    case Cause::ControlCharacter:
      return "control characters must be escaped";
    case Cause::InvalidUtf8:
      return "invalid UTF-8";
    case Cause::BareCarriageReturn:
      return "carriage return without line feed";
    case Cause::LeadingZero:
      return "leading zeros are not allowed";
    case Cause::MisplacedUnderscore:
      return "an underscore must stand between two digits";
    case Cause::SignedPrefix:
      return "hexadecimal, octal and binary integers take no sign";
    case Cause::UpperCasePrefix:
      return "the prefixes 0x, 0o and 0b are lower case";
    case Cause::TooManyQuotes:
      return "more than two quotes in a row inside a multi-line string";
    case Cause::MultilineKey:
      return "a key cannot be a multi-line string";
    case Cause::InlineTableNewline:
      return "an inline table must stay on one line";
    case Cause::TrailingComma:
      return "an inline table takes no trailing comma";
    case Cause::MonthRange:
      return "month must be from 01 to 12";
    case Cause::DayRange:
      return "day is out of range for the month";
    case Cause::HourRange:
      return "hour must be from 00 to 23";
    case Cause::MinuteRange:
      return "minute must be from 00 to 59";
    case Cause::SecondRange:
      return "second must be from 00 to 60";
    case Cause::OffsetRange:
      return "offset must be from -23:59 to +23:59";
    case Cause::NotAValue:
      return "a string needs quotes";
  }
  return "";
}

// An empty key is not bare, since it can only be written as `""`.
bool is_bare(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// A segment as one would write it: bare when possible, else a basic string.
void append_segment(std::string& out, std::string_view key) {
  if (is_bare(key)) {
    out += key;
    return;
  }
  out += '"';
  // Only the quote, the backslash and control bytes are escaped; bytes of 0x80 and above are
  // copied as they are, so UTF-8 text passes unchanged.
  for (const char c : key) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(u));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Example: the segments `a` and `b c` give a."b c".
void append_dotted(std::string& out, std::span<const KeySegment> path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += '.';
    append_segment(out, path[i].text);
  }
}

}  // namespace

// Example: InlineTable with Comma and CloseBrace and no cause gives "invalid inline table", a
// newline, then "expected `,`, `}`".
std::string syntax_message(Construct construct, std::initializer_list<Expected> expected,
                           Cause cause) {
  std::string out;
  const auto new_line = [&out] {
    // A break goes in only after earlier text, so a message that starts with its expected list has
    // no leading newline.
    if (!out.empty()) out += '\n';
  };
  if (construct != Construct::None) {
    out += "invalid ";
    out += construct_text(construct);
  }
  if (expected.size() > 0) {
    new_line();
    out += "expected ";
    bool first = true;
    for (const Expected item : expected) {
      if (!first) out += ", ";
      out += expected_text(item);
      first = false;
    }
  }
  if (cause != Cause::None) {
    new_line();
    out += cause_text(cause);
  }
  return out;
}

// Returns empty for Syntax, DuplicateKey and DottedKeyExtendsNonTable, whose texts come from the
// other builders here.
std::string_view fixed_message(ParseError::Kind kind) {
  switch (kind) {
    case ParseError::Kind::OutOfRange:
      return "value is out of range";
    case ParseError::Kind::RecursionLimit:
      return "recursion limit exceeded";
    case ParseError::Kind::TooLarge:
      return "document is larger than 4 GiB";
    case ParseError::Kind::OutOfMemory:
      return "out of memory";
    case ParseError::Kind::Syntax:
    case ParseError::Kind::DuplicateKey:
    case ParseError::Kind::DottedKeyExtendsNonTable:
      break;
  }
  return "";
}

// Example: key `x` in the table path a.b gives "duplicate key `x` in table `a.b`"; an empty path
// names the document root instead.
std::string duplicate_key_message(const KeySegment& key, std::span<const KeySegment> table) {
  std::string out = "duplicate key `";
  append_segment(out, key.text);
  if (table.empty()) {
    out += "` in document root";
  } else {
    out += "` in table `";
    append_dotted(out, table);
    out += '`';
  }
  return out;
}

// Example: the key a.b meeting an integer gives "dotted key `a.b` attempted to extend non-table
// type (integer)".
std::string extend_non_table_message(std::span<const KeySegment> key, ValueKind found) {
  std::string out = "dotted key `";
  append_dotted(out, key);
  out += "` attempted to extend non-table type (";
  out += kind_name(found);
  out += ')';
  return out;
}

}  // namespace toml::detail
