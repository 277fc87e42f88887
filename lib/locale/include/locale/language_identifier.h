// LanguageIdentifier: a language tag split into its subtags (Unicode language identifier).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/os_error.h"
#include "base/result.h"

namespace base {
class TextSink;
}

namespace locale {

// Subtags in canonical case: "sr", "Latn", "RS", {"ijekavsk"}.
struct LanguageIdentifier {
  std::string language;
  std::string script;  // empty when absent
  std::string region;  // empty when absent
  std::vector<std::string> variants;

  // The subtags joined with "-".
  std::string to_string() const;

  friend bool operator==(const LanguageIdentifier&, const LanguageIdentifier&) = default;
};

class LanguageIdentifierError {
 public:
  enum class Kind {
    InvalidLanguage,  // the first subtag is no language subtag
    InvalidSubtag,    // a later subtag fits no place
  };

  explicit LanguageIdentifierError(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  // "The given language subtag is invalid" or "Invalid subtag".
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  Kind kind_;
};

// language ("en", 2-3 or 5-8 letters), then optional script (4 letters), region (2 letters
// or 3 digits) and variants (5-8 alphanumerics, or a digit and 3 alphanumerics), separated
// by "-" or "_"; letters of either case.
base::Result<LanguageIdentifier, LanguageIdentifierError> parse_language_identifier(
    std::string_view text);

}  // namespace locale
