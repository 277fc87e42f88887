// POSIX locale names (language[_territory][.codeset][@modifier]) as language tags.
#include <algorithm>
#include <array>

#include "ascii.h"
#include "locale/language_tags.h"

namespace locale {
namespace {

using detail::is_alnum;
using detail::is_alpha;
using detail::is_digit;

struct VariantRule {
  std::string_view variant;
  std::string_view script;
  std::string_view subtag;
};

// Modifiers in use by the C libraries' locale names, and what they mean in a tag.
constexpr std::array<VariantRule, 14> variant_rules = {{
    {"euro", "", ""},
    {"ije", "", "ijekavsk"},
    {"ijekavian", "", "ijekavsk"},
    {"ijekavianlatin", "Latn", "ijekavsk"},
    {"latin", "Latn", ""},
    {"latn", "Latn", ""},
    {"iqtelif", "Latn", ""},
    {"cyrillic", "Cyrl", ""},
    {"cyrl", "Cyrl", ""},
    {"shaw", "Shaw", ""},
    {"arabic", "Arab", ""},
    {"hebrew", "Hebr", ""},
    {"devanagari", "Deva", ""},
    {"valencia", "", "valencia"},
}};

bool is_codeset_char(char c) { return is_alnum(c) || c == '-'; }

// Splits off the part that starts with `mark` and runs to the end, if its body has
// 1 to 20 characters accepted by `pred`. Returns false when the mark is there but
// the body is not.
template <class Pred>
bool take_suffix(std::string_view& text, char mark, Pred pred,
                 std::optional<std::string_view>& out) {
  const std::size_t at = text.find(mark);
  if (at == std::string_view::npos) return true;
  const std::string_view body = text.substr(at + 1);
  if (!detail::run_of(body, 1, 20, pred)) return false;
  out = body;
  text = text.substr(0, at);
  return true;
}

bool is_c_locale(std::string_view text) {
  std::optional<std::string_view> codeset;
  if (!take_suffix(text, '.', is_codeset_char, codeset)) return false;
  return detail::equals_ignoring_case(text, "c") || detail::equals_ignoring_case(text, "posix");
}

}  // namespace

std::optional<std::string> tag_from_posix_locale(std::string_view text) {
  const std::string_view whole = text;
  std::optional<std::string_view> variant;
  std::optional<std::string_view> codeset;
  // The modifier comes last and the codeset before it; neither may hold the other's mark.
  bool ok =
      take_suffix(text, '@', is_alnum, variant) && take_suffix(text, '.', is_codeset_char, codeset);
  std::string_view language = text;
  std::string_view region;
  if (ok) {
    if (const std::size_t at = text.find('_'); at != std::string_view::npos) {
      language = text.substr(0, at);
      region = text.substr(at + 1);
      ok = detail::is_alpha_run(region, 2, 2) || detail::run_of(region, 3, 3, is_digit);
    }
    ok = ok && detail::is_alpha_run(language, 2, 3);
  }
  if (!ok) {
    if (is_c_locale(whole)) return std::string();
    return std::nullopt;
  }

  std::string tag = detail::lower(language);
  std::string_view script;
  std::string_view subtag;
  std::string unknown;
  if (variant) {
    const std::string name = detail::lower(*variant);
    const auto* rule = std::find_if(variant_rules.begin(), variant_rules.end(),
                                    [&](const VariantRule& r) { return r.variant == name; });
    if (name == "saaho" && tag == "aa") {
      tag = "ssy";
    } else if (rule != variant_rules.end()) {
      script = rule->script;
      subtag = rule->subtag;
    } else {
      unknown = name.substr(0, 8);
    }
  }
  if (!script.empty()) detail::append_subtag(tag, script);
  if (!region.empty()) detail::append_subtag(tag, detail::upper(region));
  if (!subtag.empty()) detail::append_subtag(tag, subtag);
  if (!unknown.empty()) {
    tag += "-u-va-";
    tag += unknown;
  }
  return tag;
}

}  // namespace locale
