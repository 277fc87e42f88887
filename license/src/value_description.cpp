#include "license/value_description.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/text_sink.h"
#include "base/utf8.h"
#include "non_printable.h"

namespace license {
namespace {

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

bool needs_escape(char32_t c) { return c == U'"' || c == U'\\' || is_non_printable(c); }

// Enough for the longest fixed form of a double: 5e-324 has 324 fraction digits.
constexpr std::size_t decimal_buffer_size = 400;

}  // namespace

std::string quote_text(std::string_view text) {
  std::string out;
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

std::string plain_decimal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The fixed format without a precision is the shortest text that reads back.
  char buffer[decimal_buffer_size];
  const auto result =
      std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed);
  return std::string(std::begin(buffer), result.ptr);
}

ValueDescription::Kind ValueDescription::kind() const {
  switch (value_.index()) {
    case 0:
      return Kind::String;
    case 1:
      return Kind::Integer;
    case 2:
      return Kind::Float;
    case 3:
      return Kind::Boolean;
    default:
      return std::get<Kind>(value_);
  }
}

base::Result<void, base::OsError> ValueDescription::render(base::TextSink& sink) const {
  std::string text(prefix(kind()));
  if (const auto* s = std::get_if<std::string>(&value_)) {
    text += quote_text(*s);
  } else if (const auto* i = std::get_if<std::int64_t>(&value_)) {
    text += '`' + std::to_string(*i) + '`';
  } else if (const auto* f = std::get_if<double>(&value_)) {
    text += '`' + plain_decimal(*f) + '`';
  } else if (const auto* b = std::get_if<bool>(&value_)) {
    text += *b ? "`true`" : "`false`";
  }
  return sink.write(text);
}

}  // namespace license
