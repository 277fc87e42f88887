#include <string>

#include "base/text_sink.h"
#include "i18n/localization.h"

namespace i18n {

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
  switch (cause_.index()) {
    case 0:
      return Kind::Parse;
    case 1:
      return Kind::Override;
    default:
      return Kind::LanguageTag;
  }
}

base::Result<void, base::OsError> LocalizationError::render(base::TextSink& sink) const {
  switch (kind()) {
    case Kind::Parse:
      for (const fluent::SyntaxError& error : std::get<0>(cause_)) {
        if (auto r = sink.write("Parse error "); !r) return r;
        if (auto r = error.render(sink); !r) return r;
        const std::string span = " in (" + std::to_string(error.span().begin) + ", " +
                                 std::to_string(error.span().end) + ")";
        if (auto r = sink.write(span); !r) return r;
      }
      return {};
    case Kind::Override:
      for (const fluent::Clash& clash : std::get<1>(cause_).clashes()) {
        if (auto r = sink.write("Overriding error "); !r) return r;
        if (auto r =
                sink.write(clash.kind == fluent::Clash::EntryKind::Message ? "message" : "term");
            !r) {
          return r;
        }
        if (auto r = sink.write(", "); !r) return r;
        if (auto r = sink.write(clash.id); !r) return r;
      }
      return {};
    case Kind::LanguageTag:
      if (auto r = sink.write("Parser error: "); !r) return r;
      return std::get<2>(cause_).render(sink);
  }
  return {};
}

}  // namespace i18n
