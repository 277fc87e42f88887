// Localization: the process-wide message catalogue, one Fluent bundle per language tag.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/os_error.h"
#include "base/result.h"
#include "fluent/bundle.h"
#include "fluent/syntax_error.h"
#include "fluent/value.h"
#include "locale/language_identifier.h"

namespace base {
class TextSink;
}

namespace i18n {

// Why register_resource refused a resource.
class LocalizationError {
 public:
  enum class Kind {
    Parse,        // the resource has syntax errors
    Override,     // it defines ids the language already has
    LanguageTag,  // the tag is not a language identifier
  };

  static LocalizationError parse(std::vector<fluent::SyntaxError> errors);
  static LocalizationError override_clash(fluent::OverrideError error);
  static LocalizationError language_tag(locale::LanguageIdentifierError error);

  Kind kind() const;

  // Parse: "Parse error KIND in (START, END)" per syntax error; Override: "Overriding error
  // message, ID" (or "term") per clash; LanguageTag: "Parser error: " and the reason.
  // Pieces are joined with nothing between them.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  using Cause = std::variant<std::vector<fluent::SyntaxError>, fluent::OverrideError,
                             locale::LanguageIdentifierError>;
  explicit LocalizationError(Cause cause) : cause_(std::move(cause)) {}

  Cause cause_;
};

// Adds an FTL resource to the bundle of `language` (created on first use, isolation marks
// off). A bad tag or a syntax error leaves the catalogue unchanged; on clashing ids the
// new entries that do not clash stay added and the language is not listed.
base::Result<void, LocalizationError> register_resource(std::string_view language,
                                                        std::string_view source);

// The formatted message `key` in the language chosen (once) from the process locale,
// else from the first registered language that has it, else "LANG: {key}". Never fails;
// formatting errors are reported on standard error.
std::string lookup_message(std::string_view key);
std::string lookup_message(std::string_view key, const fluent::Arguments& arguments);

}  // namespace i18n
