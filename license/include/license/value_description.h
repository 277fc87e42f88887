// ValueDescription: how an error message names a record value of the wrong kind or range.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/os_error.h"
#include "base/result.h"

namespace base {
class TextSink;
}

namespace license {

class ValueDescription {
 public:
  enum class Kind {
    String,    // string "text", with escapes
    Integer,   // integer `-1`
    Float,     // floating point `1.5`, plain decimal
    Boolean,   // boolean `true`
    Map,       // a table, an inline table or a date/time literal
    Sequence,  // an array or an array of tables
  };

  static ValueDescription string(std::string text) { return ValueDescription(std::move(text)); }
  static ValueDescription integer(std::int64_t value) { return ValueDescription(value); }
  static ValueDescription floating(double value) { return ValueDescription(value); }
  static ValueDescription boolean(bool value) { return ValueDescription(value); }
  static ValueDescription map() { return ValueDescription(Kind::Map); }
  static ValueDescription sequence() { return ValueDescription(Kind::Sequence); }

  Kind kind() const;
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  template <class V>
  explicit ValueDescription(V value) : value_(std::in_place_type<V>, std::move(value)) {}

  // Kind::Map and Kind::Sequence carry nothing but their kind.
  std::variant<std::string, std::int64_t, double, bool, Kind> value_;
};

// `text` between double quotation marks, with \" \\ \n \r \t \0 and \u{hex} escapes for
// the other non-printable characters.
std::string quote_text(std::string_view text);

// The shortest plain decimal (no exponent) that reads back as `value`; "inf", "-inf", "NaN".
std::string plain_decimal(double value);

}  // namespace license
