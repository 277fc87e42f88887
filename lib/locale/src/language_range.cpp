// Language ranges (RFC 4647 on BCP 47 tags) and locale lists.
#include <utility>
#include <vector>

#include "ascii.h"
#include "locale/language_tags.h"
#include "locale_list.h"

namespace locale {
namespace {

using detail::is_alnum;
using detail::is_alpha_run;
using detail::is_digit;

// Always returns at least one part, so callers read [0] without a check; "a--b" yields an empty
// middle part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool is_group(std::string_view s) { return s == "*" || detail::run_of(s, 1, 8, is_alnum); }

// language(-extlang){0,3} | "*", then -script, -region, then any -groups.
std::optional<std::string> normalize_structured(const std::vector<std::string_view>& subtags) {
  std::size_t i = 0;
  std::string tag;
  if (subtags[0] == "*") {
    tag = "*";
    i = 1;
  } else if (is_alpha_run(subtags[0], 2, 3)) {
    tag = detail::lower(subtags[0]);
    // Up to three 3-letter extlang subtags follow the language (i stops at 3), e.g. "ZH-YUE"
    // becomes "zh-yue"; a 2-letter subtag is left for the region check.
    for (i = 1; i < subtags.size() && i <= 3 && is_alpha_run(subtags[i], 3, 3); ++i) {
      detail::append_subtag(tag, detail::lower(subtags[i]));
    }
  } else {
    return std::nullopt;
  }
  if (i < subtags.size() && (subtags[i] == "*" || is_alpha_run(subtags[i], 4, 4))) {
    detail::append_subtag(tag, detail::title(subtags[i++]));
  }
  // "*" may take the script or the region place; title and upper leave it as it is.
  if (i < subtags.size() && (subtags[i] == "*" || is_alpha_run(subtags[i], 2, 2) ||
                             detail::run_of(subtags[i], 3, 3, is_digit))) {
    detail::append_subtag(tag, detail::upper(subtags[i++]));
  }
  for (; i < subtags.size(); ++i) {
    if (!is_group(subtags[i])) return std::nullopt;
    detail::append_subtag(tag, detail::lower(subtags[i]));
  }
  return tag;
}

}  // namespace

std::optional<std::string> normalize_language_range(std::string_view text) {
  // An empty range is accepted and gives the empty tag.
  if (text.empty()) return std::string();
  const std::vector<std::string_view> subtags = split(text, '-');
  if (std::optional<std::string> tag = normalize_structured(subtags)) return tag;
  // Fallback for ranges the structured form rejects, such as "x-Private" or "english": the whole
  // text is lower-cased as it stands, here giving "x-private".
  if (subtags[0] != "*" && !is_alpha_run(subtags[0], 1, 8)) return std::nullopt;
  for (std::size_t i = 1; i < subtags.size(); ++i) {
    if (!is_group(subtags[i])) return std::nullopt;
  }
  return detail::lower(text);
}

std::optional<std::string> parse_locale_list(std::string_view text) {
  const std::vector<std::string_view> elements = split(text, ',');
  // Only the first element is taken bare, with no category and no character check, so an empty
  // first element is allowed.
  std::optional<std::string> first = normalize_language_range(elements[0]);
  if (!first) return std::nullopt;
  detail::LocaleList result(std::move(*first));
  for (std::size_t i = 1; i < elements.size(); ++i) {
    std::string_view element = elements[i];
    std::string_view category;
    if (const std::size_t eq = element.find('='); eq != std::string_view::npos) {
      category = element.substr(0, eq);
      element = element.substr(eq + 1);
      if (!is_alpha_run(category, 1, 20)) return std::nullopt;
    }
    // At least one character, each alphanumeric, "-" or "*"; an empty element as in "en,,de" makes
    // the whole list invalid, as does any element failing below.
    const bool tag_chars = detail::run_of(
        element, 1, element.size(), [](char c) { return is_alnum(c) || c == '-' || c == '*'; });
    if (!tag_chars) return std::nullopt;
    const std::optional<std::string> tag = normalize_language_range(element);
    if (!tag) return std::nullopt;
    if (category.empty()) {
      result.add_language(*tag);
    } else {
      // Category names are stored lower-cased, so "TIME=de" and "time=de" count as one entry.
      result.add_category(detail::lower(category), *tag);
    }
  }
  return std::move(result).take();
}

std::optional<std::string> convert_to_tag(std::string_view value) {
  // POSIX names are tried first: "en_US" has no "-" and fails as a range, and "C" gives the empty
  // tag here but would become "c" as a range.
  if (std::optional<std::string> tag = tag_from_posix_locale(value)) return tag;
  return normalize_language_range(value);
}

}  // namespace locale
