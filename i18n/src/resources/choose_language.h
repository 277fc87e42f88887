// This tool's rule for choosing one of the registered languages from the process locale.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// The first two characters of the first entry of `process_locale` (after a "category="),
// if a bundle exists under exactly them; else "en" if it exists; else the first of
// `languages`; else the empty text. A one-character entry is tried as it is.
std::string choose_language(std::string_view process_locale,
                            const std::function<bool(std::string_view tag)>& has_bundle,
                            const std::vector<std::string>& languages);

}  // namespace i18n
