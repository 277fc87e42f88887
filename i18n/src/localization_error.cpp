/*
 * Carries why a resource was refused, as one of three causes held in a variant and built only
 * through the three factories. kind() is derived from whichever alternative the variant holds,
 * through the kind_of overloads, so no stored kind can disagree with the cause. render switches on
 * that kind, takes the matching alternative and writes one piece per syntax error or per clash, or
 * a single piece for a tag error, with nothing between the pieces; the first failed write ends
 * rendering and is returned.
 */
#include <string>

#include "base/text_sink.h"
#include "i18n/localization.h"

namespace i18n {
namespace {

using Kind = LocalizationError::Kind;

// The kind each cause stands for, stated once per cause type.
constexpr Kind kind_of(const std::vector<fluent::SyntaxError>&) { return Kind::Parse; }
constexpr Kind kind_of(const fluent::OverrideError&) { return Kind::Override; }
constexpr Kind kind_of(const locale::LanguageIdentifierError&) { return Kind::LanguageTag; }

// Every entry kind other than Message renders as "term".
std::string_view entry_kind_name(fluent::Clash::EntryKind kind) {
  return kind == fluent::Clash::EntryKind::Message ? "message" : "term";
}

}  // namespace

LocalizationError LocalizationError::parse(std::vector<fluent::SyntaxError> errors) {
  return LocalizationError(Cause(std::move(errors)));
}

LocalizationError LocalizationError::override_clash(fluent::OverrideError error) {
  return LocalizationError(Cause(std::move(error)));
}

LocalizationError LocalizationError::language_tag(locale::LanguageIdentifierError error) {
  return LocalizationError(Cause(error));
}

LocalizationError::Kind LocalizationError::kind() const {
  // Overload resolution on the held type picks the kind; a held OverrideError, for example, gives
  // Kind::Override.
  return std::visit([](const auto& cause) { return kind_of(cause); }, cause_);
}

base::Result<void, base::OsError> LocalizationError::render(base::TextSink& sink) const {
  switch (kind()) {
    case Kind::Parse:
      // The alternative taken here is the one kind() was read from, so std::get cannot throw. An
      // empty error list writes nothing and succeeds.
      for (const fluent::SyntaxError& error : std::get<std::vector<fluent::SyntaxError>>(cause_)) {
        if (auto r = base::write_parts(sink, "Parse error ", error, " in (",
                                       std::to_string(error.span().begin), ", ",
                                       std::to_string(error.span().end), ")");
            !r) {
          return r;
        }
      }
      return {};
    case Kind::Override:
      // One piece per clash, such as "Overriding error message, a" then "Overriding error term,
      // t", run together.
      for (const fluent::Clash& clash : std::get<fluent::OverrideError>(cause_).clashes()) {
        if (auto r = base::write_parts(sink, "Overriding error ", entry_kind_name(clash.kind), ", ",
                                       clash.id);
            !r) {
          return r;
        }
      }
      return {};
    case Kind::LanguageTag:
      return base::write_parts(sink,
                               "Parser error: ", std::get<locale::LanguageIdentifierError>(cause_));
  }
  return {};
}

}  // namespace i18n
