#include "locale/user_locale.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "base/utf8.h"
#include "locale/language_tags.h"
#include "locale_list.h"

namespace locale {
namespace {

struct CategoryVariable {
  std::string_view category;
  const char* variable;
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

}  // namespace

std::string compute_user_locale(const EnvironmentLookup& lookup) {
  const auto get = [&](std::string_view name) -> std::optional<std::string> {
    std::optional<std::string> value = lookup(name);
    if (value && !base::is_valid_utf8(*value)) return std::nullopt;
    return value;
  };
  if (const auto accept = get("HTTP_ACCEPT_LANGUAGE")) {
    if (std::optional<std::string> list = parse_locale_list(*accept)) return std::move(*list);
  }
  if (const auto all = get("LC_ALL")) {
    if (std::optional<std::string> tag = convert_to_tag(*all)) return std::move(*tag);
  }
  std::string lang_tag;
  if (const auto lang = get("LANG")) {
    if (std::optional<std::string> tag = convert_to_tag(*lang)) lang_tag = std::move(*tag);
  }
  detail::LocaleList text(std::move(lang_tag));
  for (const CategoryVariable& c : category_variables) {
    if (const auto value = get(c.variable)) {
      if (std::optional<std::string> tag = convert_to_tag(*value))
        text.add_category(c.category, *tag);
    }
  }
  if (const auto language = get("LANGUAGE")) {
    std::string_view rest = *language;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view piece = rest.substr(0, colon);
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
  static const std::string locale = compute_user_locale([](std::string_view name) {
    // getenv needs a terminated name; every name asked for is a short literal.
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  });
  return locale;
}

}  // namespace locale
