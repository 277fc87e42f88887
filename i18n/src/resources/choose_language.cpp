/*
 * Reduces a process locale such as "en-US,messages=ru-RU" to one bundle tag. Only the first
 * comma-separated entry is read, and a "category=" head is dropped from it. Its first two
 * characters are tried first, then "en", then the first listed language.
 */
#include "choose_language.h"

namespace i18n {

std::string choose_language(std::string_view process_locale,
                            const std::function<bool(std::string_view tag)>& has_bundle,
                            const std::vector<std::string>& languages) {
  std::string_view tag = process_locale.substr(0, process_locale.find(','));
  if (const std::size_t eq = tag.find('='); eq != std::string_view::npos) tag = tag.substr(eq + 1);
  if (!tag.empty()) {
    const std::string_view prefix = tag.substr(0, 2);
    if (has_bundle(prefix)) return std::string(prefix);
  }
  if (has_bundle("en")) return "en";
  return languages.empty() ? std::string() : languages.front();
}

}  // namespace i18n
