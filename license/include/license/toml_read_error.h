// TomlReadError: why a license record text did not read, and where in the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/os_error.h"
#include "base/result.h"
#include "base/span.h"
#include "date/date_read_error.h"
#include "license/value_description.h"
#include "toml/parse_error.h"

namespace base {
class TextSink;
}

namespace license {

class TomlReadError {
 public:
  enum class Kind {
    Syntax,               // the TOML reader's error
    MissingField,         // a required key is absent
    UnknownField,         // a root key that is no field of the record
    InvalidType,          // a value of the wrong kind
    InvalidValue,         // a release number out of range
    NoMatchingVariant,    // neither a string nor a number where a date or id was due
    InvalidDate,          // a date text or number that no date rule accepts
    InvalidDigitalValue,  // a metric limit outside 0 to 2^32-1 and not +inf
    DateText,             // a lenient date text that did not read
    IdGeneration,         // the random source failed; has no position
    OutOfMemory,          // memory ran out while the record was read; has no position
  };

  // Each error that has a position keeps the line of `text`, the whole document, that
  // holds it, not the document.
  static TomlReadError syntax(toml::ParseError cause, std::string_view text);
  // `field` is a literal; the position is the start of the text.
  static TomlReadError missing_field(std::string_view field, std::string_view text);
  static TomlReadError unknown_field(std::string key, base::Span span, std::string_view text);
  // `expected` is a literal naming what the rule expected.
  static TomlReadError invalid_type(ValueDescription found, std::string_view expected,
                                    base::Span span, std::string_view text);
  static TomlReadError invalid_value(ValueDescription found, std::string_view expected,
                                     base::Span span, std::string_view text);
  static TomlReadError no_matching_variant(base::Span span, std::string_view text);
  static TomlReadError invalid_date(base::Span span, std::string_view text);
  static TomlReadError invalid_digital_value(base::Span span, std::string_view text);
  static TomlReadError date_text(date::DateReadError cause, base::Span span, std::string_view text);
  static TomlReadError id_generation(base::OsError cause);
  // Not a fault of the text, so it shows none of it.
  static TomlReadError out_of_memory();

  // Out of line: each function that returns one of these would otherwise inline the
  // moves of every cause, which made the record's rules 20 KB larger, the code a typical
  // run executes one 64 KiB window wider.
  TomlReadError(TomlReadError&& other) noexcept;
  TomlReadError& operator=(TomlReadError&& other) noexcept;
  TomlReadError(const TomlReadError& other);
  TomlReadError& operator=(const TomlReadError& other);
  ~TomlReadError();

  Kind kind() const;
  std::optional<base::Span> span() const;

  // The message alone (possibly several lines, no final line feed).
  base::Result<void, base::OsError> render_message(base::TextSink& sink) const;
  // With a position: "TOML parse error at line L, column C", the gutter, the line, the
  // carets and the message, each ending in a line feed. Without (out of memory, the
  // random source failing): the message and a line feed.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  struct MissingField {
    std::string_view field;
  };
  struct UnknownField {
    std::string key;
  };
  struct InvalidType {
    ValueDescription found;
    std::string_view expected;
  };
  struct InvalidValue {
    ValueDescription found;
    std::string_view expected;
  };
  struct NoMatchingVariant {};
  struct InvalidDate {};
  struct InvalidDigitalValue {};
  struct OutOfMemory {};
  using Cause = std::variant<toml::ParseError, MissingField, UnknownField, InvalidType,
                             InvalidValue, NoMatchingVariant, InvalidDate, InvalidDigitalValue,
                             date::DateReadError, base::OsError, OutOfMemory>;

  // What the rendering shows of the text: the span's line, its number, the column of the
  // span's start and how many carets mark it.
  struct Position {
    base::Span span;
    std::size_t line;
    std::size_t column;
    std::size_t carets;
    std::string line_text;
  };

  TomlReadError(Cause cause, std::optional<Position> position)
      : cause_(std::move(cause)), position_(std::move(position)) {}
  static Position position_in(std::string_view text, base::Span span);

  Cause cause_;
  std::optional<Position> position_;
};

}  // namespace license
