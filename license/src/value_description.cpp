/*
 * Renders a ValueDescription as the text error messages use to name a value: a kind word, then the
 * value quoted or in backquotes. `quote_text` escapes quotes, backslashes and non-printable
 * characters, and replaces invalid UTF-8 with the replacement character. `plain_decimal` writes a
 * double in positional notation, without an exponent. A Kind held in the variant stands for a map
 * or sequence, which carries no value.
 */
#include "license/value_description.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/text_sink.h"
#include "base/unicode_properties.h"
#include "base/utf8.h"

namespace license {
namespace {

// The scalar prefixes end in a space because a value follows them. "map" and "sequence" are
// rendered alone.
std::string_view prefix(ValueDescription::Kind kind) {
  switch (kind) {
    case ValueDescription::Kind::String:
      return "string ";
    case ValueDescription::Kind::Integer:
      return "integer ";
    case ValueDescription::Kind::Float:
      return "floating point ";
    case ValueDescription::Kind::Boolean:
      return "boolean ";
    case ValueDescription::Kind::Map:
      return "map";
    case ValueDescription::Kind::Sequence:
      return "sequence";
  }
  return "map";
}

void append_escape(std::string& out, char32_t c) {
  switch (c) {
    case U'"':
      out += "\\\"";
      return;
    case U'\\':
      out += "\\\\";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\0':
      out += "\\0";
      return;
    default:
      break;
  }
  char digits[8];
  const auto end =
      std::to_chars(std::begin(digits), std::end(digits), static_cast<std::uint32_t>(c), 16).ptr;
  out += "\\u{";
  out.append(digits, end);
  out += '}';
}

// A single quote is not escaped, so "it's" renders unchanged.
bool needs_escape(char32_t c) { return c == U'"' || c == U'\\' || base::is_non_printable(c); }

// Enough for the longest scientific form of a double: "-1.2345678901234567e-308".
constexpr std::size_t scientific_buffer_size = 32;

}  // namespace

// The text is walked one decoded scalar at a time. Valid scalars that need no escape are copied as
// their original bytes. The index moves by `d.length` for invalid input too, so the loop makes
// progress only if `decode_utf8` reports at least one byte there.
std::string quote_text(std::string_view text) {
  std::string out;
  // The two extra bytes are for the quotes. Escapes and replacement characters can still make the
  // string grow beyond this.
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const base::DecodedScalar d = base::decode_utf8(text, i);
    if (d.valid && needs_escape(d.value)) {
      append_escape(out, d.value);
    } else if (d.valid) {
      out.append(text.substr(i, d.length));
    } else {
      base::append_utf8(out, base::replacement_character);
    }
    i += d.length;
  }
  out += '"';
  return out;
}

// NaN is checked first, so a negative NaN also gives "NaN". Zero keeps its sign: -0.0 prints as
// "-0e+00", which gives digits "0" and point 1, so the result is "-0".
std::string plain_decimal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The scientific form without a precision holds the shortest digits that read back;
  // the fixed form would spell out the exact binary value of a large whole number.
  char buffer[scientific_buffer_size];
  const char* const end =
      std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::scientific).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  const bool negative = text.front() == '-';
  // Takes the mantissa without its sign or exponent and erases its point. For example,
  // "1.152921504606847" becomes the 16 digits "1152921504606847".
  std::string digits(text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)));
  std::erase(digits, '.');
  int exponent = 0;
  // `std::from_chars` does not accept a leading '+', so it is skipped here. A '-' is read as part
  // of the exponent.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), end, exponent);

  // The value is 0.DIGITS times ten to `point`: `point` digits stand before the point.
  const long point = long{exponent} + 1;
  const long count = static_cast<long>(digits.size());
  std::string out = negative ? "-" : "";
  // Three layouts. For 1e-7, the text "1e-07" gives digits "1" and point -6, so six zeros follow
  // "0.". For 2^60, "1.152921504606847e+18" gives 16 digits and point 19, so three zeros are
  // appended. For -123456789.125, point 9 falls inside the 12 digits.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

ValueDescription::Kind ValueDescription::kind() const {
  struct KindOf {
    Kind operator()(const std::string&) const { return Kind::String; }
    Kind operator()(const std::int64_t&) const { return Kind::Integer; }
    Kind operator()(const double&) const { return Kind::Float; }
    Kind operator()(const bool&) const { return Kind::Boolean; }
    Kind operator()(const Kind& kind) const { return kind; }
  };
  return std::visit(KindOf{}, value_);
}

// Strings are quoted by `quote_text`. Integers, floats and booleans are put in backquotes; for
// example, integer(-1) gives "integer `-1`". A map or sequence writes only its prefix.
base::Result<void, base::OsError> ValueDescription::render(base::TextSink& sink) const {
  const std::string_view lead = prefix(kind());
  if (const auto* s = std::get_if<std::string>(&value_)) {
    return base::write_parts(sink, lead, quote_text(*s));
  }
  if (const auto* i = std::get_if<std::int64_t>(&value_)) {
    return base::write_parts(sink, lead, "`", std::to_string(*i), "`");
  }
  if (const auto* f = std::get_if<double>(&value_)) {
    return base::write_parts(sink, lead, "`", plain_decimal(*f), "`");
  }
  if (const auto* b = std::get_if<bool>(&value_)) {
    return base::write_parts(sink, lead, *b ? "`true`" : "`false`");
  }
  return sink.write(lead);
}

}  // namespace license
