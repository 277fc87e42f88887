/*
 * Builds the process-locale text by priority: a valid HTTP_ACCEPT_LANGUAGE list wins outright,
 * then an LC_ALL that converts, and otherwise LANG as first entry with the LC_* categories and
 * LANGUAGE appended through a LocaleList. user_locale collects the fifteen variables from environ
 * in one LocaleVariables pass and hands compute_user_locale a lookup over it, once per process.
 */
#include "locale/user_locale.h"

#include <unistd.h>

#include <array>
#include <utility>

#include "base/utf8.h"
#include "locale/language_tags.h"
#include "locale_list.h"

namespace locale {
namespace {

struct CategoryVariable {
  std::string_view category;
  std::string_view variable;
};

// In the order they are read.
constexpr std::array<CategoryVariable, 11> category_variables = {{
    {"ctype", "LC_CTYPE"},
    {"numeric", "LC_NUMERIC"},
    {"time", "LC_TIME"},
    {"collate", "LC_COLLATE"},
    {"monetary", "LC_MONETARY"},
    {"messages", "LC_MESSAGES"},
    {"paper", "LC_PAPER"},
    {"name", "LC_NAME"},
    {"address", "LC_ADDRESS"},
    {"telephone", "LC_TELEPHONE"},
    {"measurement", "LC_MEASUREMENT"},
}};

// The variables the process locale is read from, found in one pass over the environment
// where a getenv each scanned all of it fifteen times: 3.6 K fewer instructions in a run
// with 44 variables set. A name defined twice keeps its first value, as with getenv.
class LocaleVariables {
 public:
  // Slot order is fixed: the four named variables, then the category variables; first_chars_ marks
  // the first letters of all names so entries starting with any other character are skipped before
  // a search for "=".
  explicit LocaleVariables(char* const* environment) {
    std::size_t slot = 0;
    for (std::string_view name : {"HTTP_ACCEPT_LANGUAGE", "LC_ALL", "LANG", "LANGUAGE"}) {
      slots_[slot++].name = name;
    }
    for (const CategoryVariable& c : category_variables) slots_[slot++].name = c.variable;
    for (const Slot& s : slots_) first_chars_[static_cast<unsigned char>(s.name.front())] = true;

    for (char* const* entry = environment; *entry != nullptr; ++entry) {
      if (!first_chars_[static_cast<unsigned char>(**entry)]) continue;
      const std::string_view text(*entry);
      const std::size_t eq = text.find('=');
      if (eq == std::string_view::npos) continue;
      for (Slot& s : slots_) {
        if (s.name == text.substr(0, eq)) {
          // Values point into the environment strings themselves; value_of copies them out.
          if (s.value == nullptr) s.value = *entry + eq + 1;
          break;
        }
      }
    }
  }

  // The value of `name`, one of the variables above; nullopt when it is unset.
  std::optional<std::string> value_of(std::string_view name) const {
    for (const Slot& s : slots_) {
      if (s.name == name)
        return s.value != nullptr ? std::optional<std::string>(s.value) : std::nullopt;
    }
    return std::nullopt;
  }

 private:
  struct Slot {
    std::string_view name;
    const char* value = nullptr;
  };
  // Four named variables plus eleven categories, fifteen slots in all.
  std::array<Slot, 4 + category_variables.size()> slots_;
  std::array<bool, 256> first_chars_{};
};

}  // namespace

std::string compute_user_locale(const EnvironmentLookup& lookup) {
  const auto get = [&](std::string_view name) -> std::optional<std::string> {
    std::optional<std::string> value = lookup(name);
    // Invalid UTF-8 is handled exactly like an unset variable, so the next source is tried.
    if (value && !base::is_valid_utf8(*value)) return std::nullopt;
    return value;
  };
  if (const auto accept = get("HTTP_ACCEPT_LANGUAGE")) {
    // A set but invalid list falls through to LC_ALL; an empty value parses as a list and yields
    // empty text.
    if (std::optional<std::string> list = parse_locale_list(*accept)) return std::move(*list);
  }
  if (const auto all = get("LC_ALL")) {
    if (std::optional<std::string> tag = convert_to_tag(*all)) return std::move(*tag);
  }
  std::string lang_tag;
  if (const auto lang = get("LANG")) {
    if (std::optional<std::string> tag = convert_to_tag(*lang)) lang_tag = std::move(*tag);
  }
  // An unset or unconvertible LANG leaves an empty first entry; with LANGUAGE=de alone the text
  // becomes ",de".
  detail::LocaleList text(std::move(lang_tag));
  for (const CategoryVariable& c : category_variables) {
    if (const auto value = get(c.variable)) {
      // A category whose tag equals LANG's is skipped: LANG=en_US.UTF-8, LC_CTYPE=en_US and
      // LC_TIME=de_DE give "en-US,time=de-DE".
      if (std::optional<std::string> tag = convert_to_tag(*value))
        text.add_category(c.category, *tag);
    }
  }
  if (const auto language = get("LANGUAGE")) {
    std::string_view rest = *language;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view piece = rest.substr(0, colon);
      // Empty pieces are skipped, so "de::fr:" adds only de and fr; a tag already present is not
      // added twice.
      if (!piece.empty()) {
        if (std::optional<std::string> tag = convert_to_tag(piece)) text.add_language(*tag);
      }
      if (colon == std::string_view::npos) break;
      rest = rest.substr(colon + 1);
    }
  }
  return std::move(text).take();
}

const std::string& user_locale() {
  // The static is initialized once, thread-safe by the language rules, so environment changes
  // after the first call are not seen.
  static const std::string locale = [] {
    const LocaleVariables variables(environ);
    return compute_user_locale(
        [&variables](std::string_view name) { return variables.value_of(name); });
  }();
  return locale;
}

}  // namespace locale
