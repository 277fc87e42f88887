/*
 * Builds and renders the errors met while reading a license record from TOML text. Each named
 * constructor wraps one cause in the variant `cause_`. Causes tied to the text also get a
 * Position, worked out from their byte span by `locate_error`. Id generation and out-of-memory
 * carry no position. `kind()` maps the held alternative to a Kind, and `render_message` switches
 * on that Kind to take the alternative back out with `std::get`, so the two mappings must agree.
 * `render` writes a framed excerpt of the line with carets when a position exists, then the
 * message and a final line feed.
 */
#include "license/toml_read_error.h"

#include <cerrno>
#include <string>

#include "base/text_sink.h"
#include "license/error_position.h"
#include "record_fields.h"

namespace license {
namespace {

using Sunk = base::Result<void, base::OsError>;

// The expectation of the unknown-field message: "one of `hid`, `system_uuid`, ...".
class FieldList {
 public:
  // Writes each key of `record_fields` in table order, in backquotes. The separator starts empty,
  // so no comma comes before the first key. The first failed write stops the loop and its result
  // is returned. `render_message` passes a FieldList as one part to `base::write_parts`.
  Sunk render(base::TextSink& sink) const {
    if (auto r = sink.write("one of "); !r) return r;
    const char* separator = "";
    for (const RecordField& row : record_fields) {
      if (auto r = base::write_parts(sink, separator, "`", row.key, "`"); !r) return r;
      separator = ", ";
    }
    return {};
  }
};

}  // namespace

// The line text is copied into an owned string, so the Position does not point into `text`.
TomlReadError::Position TomlReadError::position_in(std::string_view text, base::Span span) {
  const ErrorPosition where = locate_error(text, span);
  return {span, where.line, where.column, where.carets, std::string(where.line_text)};
}

TomlReadError::TomlReadError(TomlReadError&& other) noexcept = default;
TomlReadError& TomlReadError::operator=(TomlReadError&& other) noexcept = default;
TomlReadError::TomlReadError(const TomlReadError& other) = default;
TomlReadError& TomlReadError::operator=(const TomlReadError& other) = default;
TomlReadError::~TomlReadError() = default;

// The span is read before `cause` is moved into the error. Reading it afterwards would read a
// moved-from parse error.
TomlReadError TomlReadError::syntax(toml::ParseError cause, std::string_view text) {
  const base::Span span = cause.span();
  return TomlReadError(std::move(cause), position_in(text, span));
}

TomlReadError TomlReadError::missing_field(std::string_view field, std::string_view text) {
  return TomlReadError(MissingField{field}, position_in(text, {0, 0}));
}

TomlReadError TomlReadError::unknown_field(std::string key, base::Span span,
                                           std::string_view text) {
  return TomlReadError(UnknownField{std::move(key)}, position_in(text, span));
}

TomlReadError TomlReadError::invalid_type(ValueDescription found, std::string_view expected,
                                          base::Span span, std::string_view text) {
  return TomlReadError(InvalidType{std::move(found), expected}, position_in(text, span));
}

TomlReadError TomlReadError::invalid_value(ValueDescription found, std::string_view expected,
                                           base::Span span, std::string_view text) {
  return TomlReadError(InvalidValue{std::move(found), expected}, position_in(text, span));
}

TomlReadError TomlReadError::no_matching_variant(base::Span span, std::string_view text) {
  return TomlReadError(NoMatchingVariant{}, position_in(text, span));
}

TomlReadError TomlReadError::invalid_date(base::Span span, std::string_view text) {
  return TomlReadError(InvalidDate{}, position_in(text, span));
}

TomlReadError TomlReadError::invalid_digital_value(base::Span span, std::string_view text) {
  return TomlReadError(InvalidDigitalValue{}, position_in(text, span));
}

TomlReadError TomlReadError::date_text(date::DateReadError cause, base::Span span,
                                       std::string_view text) {
  return TomlReadError(cause, position_in(text, span));
}

// Has no position, so `render` writes only the message line.
TomlReadError TomlReadError::id_generation(base::OsError cause) {
  return TomlReadError(cause, std::nullopt);
}

TomlReadError TomlReadError::out_of_memory() { return TomlReadError(OutOfMemory{}, std::nullopt); }

// `std::visit` needs an overload for every alternative of `cause_`, so adding an alternative
// without a line here does not compile.
TomlReadError::Kind TomlReadError::kind() const {
  struct KindOf {
    Kind operator()(const toml::ParseError&) const { return Kind::Syntax; }
    Kind operator()(const MissingField&) const { return Kind::MissingField; }
    Kind operator()(const UnknownField&) const { return Kind::UnknownField; }
    Kind operator()(const InvalidType&) const { return Kind::InvalidType; }
    Kind operator()(const InvalidValue&) const { return Kind::InvalidValue; }
    Kind operator()(const NoMatchingVariant&) const { return Kind::NoMatchingVariant; }
    Kind operator()(const InvalidDate&) const { return Kind::InvalidDate; }
    Kind operator()(const InvalidDigitalValue&) const { return Kind::InvalidDigitalValue; }
    Kind operator()(const date::DateReadError&) const { return Kind::DateText; }
    Kind operator()(const base::OsError&) const { return Kind::IdGeneration; }
    Kind operator()(const OutOfMemory&) const { return Kind::OutOfMemory; }
  };
  return std::visit(KindOf{}, cause_);
}

// Empty only for the id-generation and out-of-memory errors, the two built without a position.
std::optional<base::Span> TomlReadError::span() const {
  if (!position_) return std::nullopt;
  return position_->span;
}

// Writes one message per Kind. For example, an unknown key `comment` gives "unknown field
// `comment`, expected one of `hid`, ..." with every key of `record_fields`.
Sunk TomlReadError::render_message(base::TextSink& sink) const {
  switch (kind()) {
    case Kind::Syntax:
      return std::get<toml::ParseError>(cause_).render(sink);
    case Kind::MissingField:
      return base::write_parts(sink, "missing field `", std::get<MissingField>(cause_).field, "`");
    case Kind::UnknownField:
      return base::write_parts(sink, "unknown field `", std::get<UnknownField>(cause_).key,
                               "`, expected ", FieldList{});
    case Kind::InvalidType: {
      const auto& c = std::get<InvalidType>(cause_);
      return base::write_parts(sink, "invalid type: ", c.found, ", expected ", c.expected);
    }
    case Kind::InvalidValue: {
      const auto& c = std::get<InvalidValue>(cause_);
      return base::write_parts(sink, "invalid value: ", c.found, ", expected ", c.expected);
    }
    case Kind::NoMatchingVariant:
      return sink.write("data did not match any variant of untagged enum DesResult");
    case Kind::InvalidDate:
      return sink.write("invalid date value");
    case Kind::InvalidDigitalValue:
      return sink.write("invalid digital value");
    case Kind::DateText:
      return std::get<date::DateReadError>(cause_).render(sink);
    case Kind::IdGeneration:
      return base::write_parts(
          sink, "failed to generate a license id: ", std::get<base::OsError>(cause_));
    case Kind::OutOfMemory:
      // Rendered through OsError so the text matches the system message for ENOMEM, which the
      // tests expect as "Cannot allocate memory (os error 12)".
      return base::OsError(ENOMEM).render(sink);
  }
  // The switch above returns for every enumerator, so this line is reached only by a Kind value
  // outside them.
  return {};
}

Sunk TomlReadError::render(base::TextSink& sink) const {
  if (position_) {
    const Position& p = *position_;
    const std::string line = std::to_string(p.line);
    // The gutter is one wider than the line number, so every bar lines up with the bar after "7 "
    // or "11 ".
    const std::string gutter(line.size() + 1, ' ');
    if (auto r = base::write_parts(sink, "TOML parse error at line ", line, ", column ",
                                   std::to_string(p.column), "\n", gutter, "|\n", line, " | ",
                                   p.line_text, "\n", gutter, "|", std::string(p.column, ' '),
                                   std::string(p.carets, '^'), "\n");
        !r) {
      return r;
    }
  }
  if (auto r = render_message(sink); !r) return r;
  return sink.write("\n");
}

}  // namespace license
