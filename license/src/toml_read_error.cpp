#include "license/toml_read_error.h"

#include <string>

#include "base/text_sink.h"
#include "license/error_position.h"
#include "record_fields.h"

namespace license {
namespace {

using Sunk = base::Result<void, base::OsError>;

std::string backquoted(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text += '`';
  text += name;
  text += '`';
  return text;
}

std::string expected_field_list() {
  std::string text = "one of ";
  for (std::size_t i = 0; i < record_field_names.size(); ++i) {
    if (i > 0) text += ", ";
    text += backquoted(record_field_names[i]);
  }
  return text;
}

Sunk render_pair(base::TextSink& sink, std::string_view lead, const ValueDescription& found,
                 std::string_view expected) {
  if (auto r = sink.write(lead); !r) return r;
  if (auto r = found.render(sink); !r) return r;
  if (auto r = sink.write(", expected "); !r) return r;
  return sink.write(expected);
}

}  // namespace

TomlReadError TomlReadError::syntax(std::string message, std::optional<base::Span> span,
                                    std::string_view text) {
  return TomlReadError(Kind::Syntax, std::move(message), span, text);
}

TomlReadError TomlReadError::missing_field(std::string_view field, std::string_view text) {
  return TomlReadError(Kind::MissingField, std::string(field), base::Span{0, 0}, text);
}

TomlReadError TomlReadError::unknown_field(std::string key, base::Span span,
                                           std::string_view text) {
  return TomlReadError(Kind::UnknownField, std::move(key), span, text);
}

TomlReadError TomlReadError::invalid_type(ValueDescription found, std::string_view expected,
                                          base::Span span, std::string_view text) {
  TomlReadError error(Kind::InvalidType, std::move(found), span, text);
  error.expected_ = expected;
  return error;
}

TomlReadError TomlReadError::invalid_value(ValueDescription found, std::string_view expected,
                                           base::Span span, std::string_view text) {
  TomlReadError error(Kind::InvalidValue, std::move(found), span, text);
  error.expected_ = expected;
  return error;
}

TomlReadError TomlReadError::no_matching_variant(base::Span span, std::string_view text) {
  return TomlReadError(Kind::NoMatchingVariant, std::monostate(), span, text);
}

TomlReadError TomlReadError::invalid_date(base::Span span, std::string_view text) {
  return TomlReadError(Kind::InvalidDate, std::monostate(), span, text);
}

TomlReadError TomlReadError::invalid_digital_value(base::Span span, std::string_view text) {
  return TomlReadError(Kind::InvalidDigitalValue, std::monostate(), span, text);
}

TomlReadError TomlReadError::date_text(date::DateReadError cause, base::Span span,
                                       std::string_view text) {
  return TomlReadError(Kind::DateText, cause, span, text);
}

TomlReadError TomlReadError::id_generation(base::OsError cause) {
  return TomlReadError(Kind::IdGeneration, cause, std::nullopt, "");
}

Sunk TomlReadError::render_message(base::TextSink& sink) const {
  switch (kind_) {
    case Kind::Syntax:
      return sink.write(std::get<std::string>(cause_));
    case Kind::MissingField:
      return sink.write("missing field " + backquoted(std::get<std::string>(cause_)));
    case Kind::UnknownField:
      return sink.write("unknown field " + backquoted(std::get<std::string>(cause_)) +
                        ", expected " + expected_field_list());
    case Kind::InvalidType:
      return render_pair(sink, "invalid type: ", std::get<ValueDescription>(cause_), expected_);
    case Kind::InvalidValue:
      return render_pair(sink, "invalid value: ", std::get<ValueDescription>(cause_), expected_);
    case Kind::NoMatchingVariant:
      return sink.write("data did not match any variant of untagged enum DesResult");
    case Kind::InvalidDate:
      return sink.write("invalid date value");
    case Kind::InvalidDigitalValue:
      return sink.write("invalid digital value");
    case Kind::DateText:
      return std::get<date::DateReadError>(cause_).render(sink);
    case Kind::IdGeneration:
      if (auto r = sink.write("failed to generate a license id: "); !r) return r;
      return std::get<base::OsError>(cause_).render(sink);
  }
  return {};
}

Sunk TomlReadError::render(base::TextSink& sink) const {
  if (span_) {
    const ErrorPosition where = locate_error(text_, *span_);
    const std::string line = std::to_string(where.line);
    const std::string gutter(line.size() + 1, ' ');
    std::string head =
        "TOML parse error at line " + line + ", column " + std::to_string(where.column) + "\n";
    head += gutter + "|\n";
    head += line + " | ";
    head += where.line_text;
    head += '\n';
    head += gutter + "|";
    head.append(where.column, ' ');
    head.append(where.carets, '^');
    head += '\n';
    if (auto r = sink.write(head); !r) return r;
  }
  if (auto r = render_message(sink); !r) return r;
  return sink.write("\n");
}

}  // namespace license
