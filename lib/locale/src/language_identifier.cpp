/*
 * Splits text at "-" or "_" and fills a LanguageIdentifier in fixed order: language, optional
 * script, optional region, then any number of variants, recased to lower, title, upper and lower
 * case. to_string joins the parts back with "-", leaving out an empty script or region, so parsing
 * and then printing gives the canonical form. render turns an error kind into its message.
 */
#include "locale/language_identifier.h"

#include "ascii.h"
#include "base/text_sink.h"

namespace locale {
namespace {

using detail::is_alnum;
using detail::is_alpha_run;
using detail::is_digit;

// Four letters are left out here because a 4-letter subtag is a script.
bool is_language(std::string_view s) { return is_alpha_run(s, 2, 3) || is_alpha_run(s, 5, 8); }
bool is_script(std::string_view s) { return is_alpha_run(s, 4, 4); }
bool is_region(std::string_view s) {
  return is_alpha_run(s, 2, 2) || detail::run_of(s, 3, 3, is_digit);
}
// Either 5-8 alphanumerics or 4 of them starting with a digit, such as "1901".
bool is_variant(std::string_view s) {
  return detail::run_of(s, 5, 8, is_alnum) ||
         (s.size() == 4 && is_digit(s[0]) && detail::all_of(s, is_alnum));
}

}  // namespace

std::string LanguageIdentifier::to_string() const {
  std::string text = language;
  for (const std::string* part : {&script, &region}) {
    if (!part->empty()) detail::append_subtag(text, *part);
  }
  for (const std::string& variant : variants) detail::append_subtag(text, variant);
  return text;
}

base::Result<void, base::OsError> LanguageIdentifierError::render(base::TextSink& sink) const {
  switch (kind_) {
    case Kind::InvalidLanguage:
      return sink.write("The given language subtag is invalid");
    case Kind::InvalidSubtag:
      return sink.write("Invalid subtag");
  }
  return {};
}

base::Result<LanguageIdentifier, LanguageIdentifierError> parse_language_identifier(
    std::string_view text) {
  std::vector<std::string_view> subtags;
  std::size_t start = 0;
  // Running i up to text.size() pushes the last subtag too, so subtags is never empty and
  // subtags[0] exists; empty text yields one empty subtag and InvalidLanguage.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-' || text[i] == '_') {
      subtags.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (!is_language(subtags[0])) {
    return base::Unexpected(
        LanguageIdentifierError(LanguageIdentifierError::Kind::InvalidLanguage));
  }
  LanguageIdentifier id;
  id.language = detail::lower(subtags[0]);
  std::size_t i = 1;
  // Script must come before region: in "en-US-Latn" "US" is the region, then "Latn" fails
  // is_variant and InvalidSubtag is returned.
  if (i < subtags.size() && is_script(subtags[i])) id.script = detail::title(subtags[i++]);
  if (i < subtags.size() && is_region(subtags[i])) id.region = detail::upper(subtags[i++]);
  for (; i < subtags.size(); ++i) {
    if (!is_variant(subtags[i])) {
      return base::Unexpected(
          LanguageIdentifierError(LanguageIdentifierError::Kind::InvalidSubtag));
    }
    id.variants.push_back(detail::lower(subtags[i]));
  }
  return id;
}

}  // namespace locale
