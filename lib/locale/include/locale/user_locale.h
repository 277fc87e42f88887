// The process locale: a list of language tags read once from the environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace locale {

// Reads one environment variable: its bytes, or nullopt when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process-locale text from `lookup`: HTTP_ACCEPT_LANGUAGE if it is a valid locale list,
// else LC_ALL alone if it converts, else LANG, then the LC_* categories and LANGUAGE
// appended. A value that is not valid UTF-8 counts as unset. May be empty.
std::string compute_user_locale(const EnvironmentLookup& lookup);

// compute_user_locale on the real environment, computed at the first call (thread-safe)
// and returned unchanged afterwards.
const std::string& user_locale();

}  // namespace locale
