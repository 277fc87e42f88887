// TomlReadError: why a license record text did not read, and where in the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/os_error.h"
#include "base/result.h"
#include "base/span.h"
#include "date/date_read_error.h"
#include "license/value_description.h"

namespace base {
class TextSink;
}

namespace license {

class TomlReadError {
 public:
  enum class Kind {
    Syntax,               // the TOML reader's message
    MissingField,         // a required key is absent
    UnknownField,         // a root key that is no field of the record
    InvalidType,          // a value of the wrong kind
    InvalidValue,         // a release number out of range
    NoMatchingVariant,    // neither a string nor a number where a date or id was due
    InvalidDate,          // a date text or number that no date rule accepts
    InvalidDigitalValue,  // a metric limit outside 0 to 2^32-1 and not +inf
    DateText,             // a lenient date text that did not read
    IdGeneration,         // the random source failed; has no position
  };

  // Each error that has a position copies `text`, the whole document, to show its line.
  static TomlReadError syntax(std::string message, std::optional<base::Span> span,
                              std::string_view text);
  static TomlReadError missing_field(std::string_view field, std::string_view text);
  static TomlReadError unknown_field(std::string key, base::Span span, std::string_view text);
  static TomlReadError invalid_type(ValueDescription found, std::string_view expected,
                                    base::Span span, std::string_view text);
  static TomlReadError invalid_value(ValueDescription found, std::string_view expected,
                                     base::Span span, std::string_view text);
  static TomlReadError no_matching_variant(base::Span span, std::string_view text);
  static TomlReadError invalid_date(base::Span span, std::string_view text);
  static TomlReadError invalid_digital_value(base::Span span, std::string_view text);
  static TomlReadError date_text(date::DateReadError cause, base::Span span, std::string_view text);
  static TomlReadError id_generation(base::OsError cause);

  Kind kind() const { return kind_; }
  std::optional<base::Span> span() const { return span_; }

  // The message alone (possibly several lines, no final line feed).
  base::Result<void, base::OsError> render_message(base::TextSink& sink) const;
  // With a position: "TOML parse error at line L, column C", the gutter, the line, the
  // carets and the message, each ending in a line feed. Without: the message and a
  // line feed.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  using Cause = std::variant<std::monostate, std::string, ValueDescription, date::DateReadError,
                             base::OsError>;

  TomlReadError(Kind kind, Cause cause, std::optional<base::Span> span, std::string_view text)
      : kind_(kind), cause_(std::move(cause)), span_(span), text_(span ? text : "") {}

  Kind kind_;
  Cause cause_;                // the key, the syntax message, the value found, or a cause
  std::string_view expected_;  // a literal: what the rule expected
  std::optional<base::Span> span_;
  std::string text_;
};

}  // namespace license
