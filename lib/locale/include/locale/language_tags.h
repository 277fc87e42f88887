// Language tags from POSIX locale names, language ranges and locale lists.
// Each returns nullopt when the text has no accepted form; the empty tag stands for
// the C or POSIX locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace locale {

// "ru_RU.UTF-8" -> "ru-RU", "sr_RS@latin" -> "sr-Latn-RS", "C.UTF-8" -> "".
// language[_region][.encoding][@variant]; the variant maps to a script or variant subtag,
// unknown variants become "-u-va-<variant>".
std::optional<std::string> tag_from_posix_locale(std::string_view text);

// A BCP 47 language range in normalized case ("EN-latn-us" -> "en-Latn-US"); "*" may
// stand for a subtag. Failing that, 1-8 letters and further groups, all lower-cased.
std::optional<std::string> normalize_language_range(std::string_view text);

// A comma-separated list: a range first, then ranges or "category=range" entries.
// Returns the process-locale text built from it (duplicates dropped).
std::optional<std::string> parse_locale_list(std::string_view text);

// tag_from_posix_locale, else normalize_language_range.
std::optional<std::string> convert_to_tag(std::string_view value);

}  // namespace locale
