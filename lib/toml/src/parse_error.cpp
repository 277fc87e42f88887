/*
 * Turns a ParseError into its message text. The three text functions map each enum to fixed
 * wording, and written_segment and written_path turn stored key strings back into how they would
 * be written. The factories build the `cause_` variant: a Syntax record, a key path, or a bare
 * Kind for the fixed messages. kind() reads the variant back, and render switches on it. render
 * writes to the sink piece by piece and returns the first write error it meets, so a failed sink
 * leaves the message cut short.
 */
#include "toml/parse_error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "base/text_sink.h"
#include "char_class.h"

namespace toml {
namespace {

// The noun that follows "invalid " on the first line. None maps to empty text, but render leaves
// out the whole "invalid" line for None, so that text is never written. The return after the
// switch is taken only for values outside the enumerators.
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

// render joins items with ", " after one "expected ". Some texts already list alternatives, such
// as "`T`, space", so they read as more items of the same list.
std::string_view expected_text(Expected item) {
  switch (item) {
    case Expected::Key:
      return "key";
    case Expected::BareKeyChar:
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

// The last line of a syntax message. For None, render returns before it would write this empty
// text.
std::string_view reason_text(Reason reason) {
  switch (reason) {
    case Reason::None:
      return "";
    case Reason::UnknownEscape:
      return "unknown escape sequence";
    case Reason::NotScalarValue:
      return "escape is not a Unicode scalar value";
    case Reason::ControlCharacter:
      return "control characters must be escaped";
    case Reason::InvalidUtf8:
      return "invalid UTF-8";
    case Reason::BareCarriageReturn:
      return "carriage return without line feed";
    case Reason::LeadingZero:
      return "leading zeros are not allowed";
    case Reason::MisplacedUnderscore:
      return "an underscore must stand between two digits";
    case Reason::SignedPrefix:
      return "hexadecimal, octal and binary integers take no sign";
    case Reason::UpperCasePrefix:
      return "the prefixes 0x, 0o and 0b are lower case";
    case Reason::TooManyQuotes:
      return "more than two quotes in a row inside a multi-line string";
    case Reason::MultilineKey:
      return "a key cannot be a multi-line string";
    case Reason::InlineTableNewline:
      return "an inline table must stay on one line";
    case Reason::TrailingComma:
      return "an inline table takes no trailing comma";
    case Reason::MonthRange:
      return "month must be from 01 to 12";
    case Reason::DayRange:
      return "day is out of range for the month";
    case Reason::HourRange:
      return "hour must be from 00 to 23";
    case Reason::MinuteRange:
      return "minute must be from 00 to 59";
    case Reason::SecondRange:
      return "second must be from 00 to 60";
    case Reason::OffsetRange:
      return "offset must be from -23:59 to +23:59";
    case Reason::NotAValue:
      return "a string needs quotes";
  }
  return "";
}

// An empty key is never bare, since a bare key needs at least one character. written_segment
// therefore writes it as `""`.
bool is_bare(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), detail::is_bare_key_char);
}

// A segment as one would write it: bare when possible, else a basic string.
std::string written_segment(std::string_view key) {
  if (is_bare(key)) return std::string(key);
  std::string out = "\"";
  for (const char c : key) {
    // Comparing the unsigned byte keeps bytes of 0x80 and above out of the control test, so UTF-8
    // text is copied unescaped.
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
  return out;
}

// Segments as written, joined by dots.
std::string written_path(std::span<const std::string> path) {
  // Segments {"a", "b c"} give `a."b c"`.
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += '.';
    out += written_segment(path[i]);
  }
  return out;
}

}  // namespace

ParseError ParseError::syntax(Construct construct, std::initializer_list<Expected> expected,
                              Reason reason, base::Span span) {
  // The expected items go into a fixed array of max_expected entries. A longer list aborts the
  // process instead of being cut short.
  if (expected.size() > max_expected) std::abort();
  // expected_count tells render how many entries of the array hold items.
  Syntax cause{construct, {}, static_cast<std::uint8_t>(expected.size()), reason};
  std::copy(expected.begin(), expected.end(), cause.expected.begin());
  return {cause, span};
}

ParseError ParseError::duplicate_key(std::vector<std::string> path, base::Span span) {
  return {DuplicateKey{std::move(path)}, span};
}

ParseError ParseError::dotted_key_extends_non_table(std::vector<std::string> key, ValueKind found,
                                                    base::Span span) {
  return {ExtendsNonTable{std::move(key), found}, span};
}

ParseError::Kind ParseError::kind() const {
  // The variant holds either a record or a bare Kind. A bare Kind stands for the fixed-text errors
  // and is returned as stored.
  struct KindOf {
    Kind operator()(const Syntax&) const { return Kind::Syntax; }
    Kind operator()(const DuplicateKey&) const { return Kind::DuplicateKey; }
    Kind operator()(const ExtendsNonTable&) const { return Kind::DottedKeyExtendsNonTable; }
    Kind operator()(Kind fixed) const { return fixed; }
  };
  return std::visit(KindOf{}, cause_);
}

// Each write is checked. The first failed write returns its error, and the rest of the message is
// not written.
base::Result<void, base::OsError> ParseError::render(base::TextSink& sink) const {
  switch (kind()) {
    case Kind::Syntax: {
      const Syntax& syntax = std::get<Syntax>(cause_);
      // Lines are separated, not terminated: a line feed goes before every line but the first.
      std::string_view separator;
      // For example, String with {Quote} and ControlCharacter gives three lines: "invalid string",
      // "expected `\"`" and "control characters must be escaped". With None and no items, only the
      // reason is written, with no separator.
      if (syntax.construct != Construct::None) {
        auto written = base::write_parts(sink, "invalid ", construct_text(syntax.construct));
        if (!written) return written;
        separator = "\n";
      }
      for (std::uint8_t i = 0; i < syntax.expected_count; ++i) {
        // Only the first item carries the line separator and "expected "; later items are joined
        // by ", ".
        auto written = base::write_parts(sink, i == 0 ? separator : ", ", i == 0 ? "expected " : "",
                                         expected_text(syntax.expected[i]));
        if (!written) return written;
        separator = "\n";
      }
      if (syntax.reason == Reason::None) return {};
      return base::write_parts(sink, separator, reason_text(syntax.reason));
    }
    case Kind::DuplicateKey: {
      const std::vector<std::string>& path = std::get<DuplicateKey>(cause_).path;
      // The path ends with the repeated key, and everything before it is the table's path. The
      // path must hold at least one segment for size() - 1 and back() to work.
      const std::span<const std::string> table(path.data(), path.size() - 1);
      const std::string key = written_segment(path.back());
      if (table.empty())
        return base::write_parts(sink, "duplicate key `", key, "` in document root");
      // Path {"server", "port"} gives "duplicate key `port` in table `server`".
      return base::write_parts(sink, "duplicate key `", key, "` in table `", written_path(table),
                               "`");
    }
    case Kind::DottedKeyExtendsNonTable: {
      const ExtendsNonTable& extends = std::get<ExtendsNonTable>(cause_);
      return base::write_parts(sink, "dotted key `", written_path(extends.key),
                               "` attempted to extend non-table type (", kind_name(extends.found),
                               ")");
    }
    // The fixed kinds carry no details, so each has a constant text.
    case Kind::OutOfRange:
      return sink.write("value is out of range");
    case Kind::RecursionLimit:
      return sink.write("recursion limit exceeded");
    case Kind::TooLarge:
      return sink.write("document is larger than 4 GiB");
    case Kind::OutOfMemory:
      return sink.write("out of memory");
  }
  // Reached only for a Kind outside the enumerators; it writes nothing and reports success.
  return {};
}

}  // namespace toml
