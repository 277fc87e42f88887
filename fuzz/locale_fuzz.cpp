// Fuzzes the language-tag parsers and the process locale: tags are ASCII and already in
// normal form, a normalized range only changes case, a locale list reads back as itself,
// and the language chosen depends on the first entry alone.
//
// Input: the whole text, and each line, go through every parser; lines of the form
// NAME=value also make up the environment of compute_user_locale.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_sink.h"
#include "fuzz_support.h"
#include "locale/language_identifier.h"
#include "locale/language_tags.h"
#include "locale/user_locale.h"
#include "resources/choose_language.h"

namespace {

using fuzz::require;

// Lists every environment variable compute_user_locale is allowed to read; the lookup below aborts
// on any other name.
constexpr std::array<std::string_view, 15> variables = {
    "HTTP_ACCEPT_LANGUAGE", "LC_ALL",         "LANG",        "LC_CTYPE", "LC_NUMERIC", "LC_TIME",
    "LC_COLLATE",           "LC_MONETARY",    "LC_MESSAGES", "LC_PAPER", "LC_NAME",    "LC_ADDRESS",
    "LC_TELEPHONE",         "LC_MEASUREMENT", "LANGUAGE",
};

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Keeps empty pieces and always returns at least one. For example "a,,b" gives "a", "" and "b",
// and "" gives a single "".
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text = text.substr(at + 1);
  }
}

// A tag must be ASCII, hold no separator character, and come back unchanged from
// normalize_language_range, so normalizing it is a fixed point.
void check_tag(std::string_view tag) {
  require(is_ascii(tag), "tag is not ASCII");
  require(tag.find_first_of("_.@,= ") == std::string_view::npos, "tag holds a separator");
  const auto again = locale::normalize_language_range(tag);
  require(again && *again == tag, "tag is not in normal form");
}

// Each comma-separated entry may be NAME=tag, and only the part after '=' is checked as a tag.
void check_locale_text(std::string_view text) {
  require(is_ascii(text), "process locale is not ASCII");
  // Tags may be empty, after the first entry too: LANGUAGE=C adds the empty tag.
  std::vector<std::string_view> seen;
  for (std::string_view entry : split(text, ',')) {
    const std::size_t eq = entry.find('=');
    check_tag(eq == std::string_view::npos ? entry : entry.substr(eq + 1));
    // The whole entry is compared, including the name, so the same tag under two different names
    // passes.
    require(std::find(seen.begin(), seen.end(), entry) == seen.end(), "entry listed twice");
    seen.push_back(entry);
  }
}

// A failure must render one of two known texts. A success must match the input after lowercasing
// and turning '_' into '-', so "en_US" may only give a text that lowercases to "en-us".
void check_identifier(std::string_view text) {
  auto id = locale::parse_language_identifier(text);
  if (!id) {
    const std::string why = fuzz::check_rendering(id.error());
    require(why == "The given language subtag is invalid" || why == "Invalid subtag",
            "unknown identifier error text");
    return;
  }
  const std::string written = id->to_string();
  require(is_ascii(written), "identifier is not ASCII");
  std::string plain = ascii_lower(text);
  std::replace(plain.begin(), plain.end(), '_', '-');
  require(ascii_lower(written) == plain, "identifier is more than a change of case");
  // The written form must parse again to an equal identifier with the same text.
  auto again = locale::parse_language_identifier(written);
  require(again && *again == *id && again->to_string() == written, "identifier does not read back");
}

void check_text(std::string_view text) {
  const auto posix = locale::tag_from_posix_locale(text);
  if (posix) check_tag(*posix);

  const auto range = locale::normalize_language_range(text);
  if (range) {
    check_tag(*range);
    require(ascii_lower(*range) == ascii_lower(text), "normalizing did more than change case");
  }
  // The result must equal the POSIX tag when there is one, and otherwise the normalized range. If
  // both parsers fail, it must be empty too.
  require(locale::convert_to_tag(text) == (posix ? posix : range), "convert_to_tag disagrees");

  if (const auto list = locale::parse_locale_list(text)) {
    check_locale_text(*list);
    require(locale::parse_locale_list(*list) == *list, "locale list does not read back");
    // front() always exists because split never returns an empty vector.
    const auto first = locale::normalize_language_range(split(text, ',').front());
    // When the list holds no comma, find returns npos and substr takes the whole list as the first
    // entry.
    require(first && list->substr(0, list->find(',')) == *first, "first entry changed");
  }
  check_identifier(text);
}

void check_environment(const std::map<std::string, std::string, std::less<>>& environment) {
  // Serves values from the parsed lines and aborts on any name outside `variables`.
  auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    require(std::find(variables.begin(), variables.end(), name) != variables.end(),
            "an unexpected variable was read");
    const auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  };
  const std::string text = locale::compute_user_locale(lookup);
  // A second call over the same environment must give the same text.
  require(locale::compute_user_locale(lookup) == text, "process locale is not deterministic");
  check_locale_text(text);

  const std::string_view first = std::string_view(text).substr(0, text.find(','));
  // Without any of these three variables, the first entry must be empty.
  if (!environment.contains("HTTP_ACCEPT_LANGUAGE") && !environment.contains("LC_ALL") &&
      !environment.contains("LANG")) {
    require(first.empty(), "a category variable set the first entry");
  }
  // Drops the "NAME=" part, if any, to leave the tag alone.
  const std::string_view first_tag =
      first.find('=') == std::string_view::npos ? first : first.substr(first.find('=') + 1);
  const std::vector<std::string> languages = {"en", "ru"};
  const std::string chosen = i18n::choose_language(
      text, [](std::string_view tag) { return tag == "en" || tag == "ru"; }, languages);
  // The tag "ru-RU" must choose ru, while an empty tag or "de" must choose en.
  require(chosen == (first_tag.starts_with("ru") ? "ru" : "en"), "wrong language chosen");
}

}  // namespace

// The whole input is checked first, then each line, then each value after '='. emplace keeps the
// first value when a name repeats.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  check_text(input);
  std::map<std::string, std::string, std::less<>> environment;
  for (std::string_view line : split(input, '\n')) {
    check_text(line);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view value = line.substr(eq + 1);
    check_text(value);
    environment.emplace(std::string(line.substr(0, eq)), std::string(value));
  }
  check_environment(environment);
  return 0;
}
