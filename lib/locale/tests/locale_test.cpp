#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_sink.h"
#include "locale/choose_language.h"
#include "locale/language_identifier.h"
#include "locale/language_tags.h"
#include "locale/user_locale.h"

namespace {

using namespace std::string_view_literals;

// "<none>" stands for a failed conversion.
std::string shown(const std::optional<std::string>& tag) { return tag ? *tag : "<none>"; }

TEST(TagFromPosixLocale, FormsAndVariantTable) {
  struct Case {
    std::string_view input, want;
  };
  const Case cases[] = {
      {"ru_RU.UTF-8", "ru-RU"},
      {"RU_ru.utf8", "ru-RU"},
      {"rus_RU.UTF-8", "rus-RU"},
      {"en", "en"},
      {"es_419", "es-419"},
      {"de_DE@euro", "de-DE"},
      {"sr_RS@latin", "sr-Latn-RS"},
      {"sr_RS@latn", "sr-Latn-RS"},
      {"az_AZ@iqtelif", "az-Latn-AZ"},
      {"sr_ME@ije", "sr-ME-ijekavsk"},
      {"sr_ME@ijekavian", "sr-ME-ijekavsk"},
      {"sr_ME@ijekavianlatin", "sr-Latn-ME-ijekavsk"},
      {"uz_UZ@cyrillic", "uz-Cyrl-UZ"},
      {"uz_UZ@CYRL", "uz-Cyrl-UZ"},
      {"en_GB@shaw", "en-Shaw-GB"},
      {"ks_IN@devanagari", "ks-Deva-IN"},
      {"sd_IN@arabic", "sd-Arab-IN"},
      {"yi_US@hebrew", "yi-Hebr-US"},
      {"ca_ES.UTF-8@valencia", "ca-ES-valencia"},
      {"aa_ER.UTF-8@saaho", "ssy-ER"},
      {"om_ER@saaho", "om-ER-u-va-saaho"},
      {"tt_RU@iqtelifx", "tt-RU-u-va-iqtelifx"},
      {"tt_RU@abcdefghijk", "tt-RU-u-va-abcdefgh"},
      {"C", ""},
      {"c", ""},
      {"POSIX", ""},
      {"posix", ""},
      {"C.UTF-8", ""},
      {"", "<none>"},
      {"C.", "<none>"},
      {"C@euro", "<none>"},
      {"e", "<none>"},
      {"russian", "<none>"},
      {"ru-RU", "<none>"},
      {"ru_R", "<none>"},
      {"ru_RU@@", "<none>"},
      {"ru_RU@", "<none>"},
      {"ru_RU.", "<none>"},
      {"ru_RU.UTF_8", "<none>"},
      {"ru_RU@euro.UTF-8", "<none>"},
      {"ru_RU.123456789012345678901", "<none>"},
      {"ru_RU@123456789012345678901", "<none>"},
      {"ru_RU.12345678901234567890", "ru-RU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(shown(locale::tag_from_posix_locale(c.input)), c.want);
  }
}

TEST(NormalizeLanguageRange, CaseAndFallbackForm) {
  struct Case {
    std::string_view input, want;
  };
  const Case cases[] = {
      {"", ""},
      {"ru", "ru"},
      {"EN-latn-us", "en-Latn-US"},
      {"zh-YUE-hk", "zh-yue-HK"},
      {"es-419", "es-419"},
      {"*", "*"},
      {"*-*-*", "*-*-*"},
      {"de-*-DE", "de-*-DE"},
      {"sl-Latn-IT-NEDIS-x", "sl-Latn-IT-nedis-x"},
      {"Russian", "russian"},
      {"x", "x"},
      {"abcdefgh-XY", "abcdefgh-xy"},
      {"abcdefghi", "<none>"},
      {"ru_RU", "<none>"},
      {"ru-", "<none>"},
      {"-ru", "<none>"},
      {"ru--RU", "<none>"},
      {"ru-abcdefghi", "<none>"},
      {"ru RU", "<none>"},
      {"1ru", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(shown(locale::normalize_language_range(c.input)), c.want);
  }
}

TEST(ParseLocaleList, EntriesCategoriesAndRejections) {
  struct Case {
    std::string_view input, want;
  };
  const Case cases[] = {
      {"", ""},
      {"ru", "ru"},
      {"ru,en-us", "ru,en-US"},
      {"ru,ru,en,ru", "ru,en"},
      {"en,Messages=RU", "en,messages=ru"},
      {"en,messages=en", "en"},
      {"en,messages=ru,messages=ru", "en,messages=ru"},
      {",ru", ",ru"},
      {"ru-RU,ru;q=0.9", "<none>"},
      {"ru, en", "<none>"},
      {"ru,", "<none>"},
      {"ru,=en", "<none>"},
      {"ru,a1=en", "<none>"},
      {"ru,messages=", "<none>"},
      {"ru,abcdefghijklmnopqrstu=en", "<none>"},
      {"ru,abcdefghijklmnopqrst=en", "ru,abcdefghijklmnopqrst=en"},
      {"ru_RU", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(shown(locale::parse_locale_list(c.input)), c.want);
  }
}

TEST(ParseLanguageIdentifier, SubtagsAndFailures) {
  struct Case {
    std::string_view input, want;
  };
  const Case cases[] = {
      {"en", "en"},
      {"ru", "ru"},
      {"EN_us", "en-US"},
      {"sr-latn-rs", "sr-Latn-RS"},
      {"es-419", "es-419"},
      {"ca-ES-valencia", "ca-ES-valencia"},
      {"de-1996", "de-1996"},
      {"e", "The given language subtag is invalid"},
      {"", "The given language subtag is invalid"},
      {"english1", "The given language subtag is invalid"},
      {"abcd", "The given language subtag is invalid"},
      {"en-", "Invalid subtag"},
      {"en--US", "Invalid subtag"},
      {"en-US-Latn", "Invalid subtag"},
      {"en-a", "Invalid subtag"},
      {"en-US.UTF-8", "Invalid subtag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto id = locale::parse_language_identifier(c.input);
    EXPECT_EQ(id ? id->to_string() : base::to_string(id.error()), c.want);
  }
}

TEST(ChooseLanguage, PrefixThenEnglishThenFirstRegistered) {
  struct Case {
    std::string_view name, process_locale;
    std::vector<std::string> languages;
    std::string_view want;
  };
  const std::vector<std::string> en_ru = {"en", "ru"};
  const Case cases[] = {
      {"russian", "ru-RU", en_ru, "ru"},
      {"only the first entry counts", "en-US,ru", en_ru, "en"},
      {"category entry first", "messages=ru-RU", en_ru, "ru"},
      {"no such bundle", "de-DE", en_ru, "en"},
      {"empty", "", en_ru, "en"},
      {"empty first entry", ",ru", en_ru, "en"},
      {"two letters only", "rus-RU", en_ru, "ru"},
      {"one character", "x", en_ru, "en"},
      {"no english", "de", {"fr", "ru"}, "fr"},
      {"one character bundle", "x", {"x"}, "x"},
      {"nothing listed", "de", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto has_bundle = [&](std::string_view tag) {
      return std::find(c.languages.begin(), c.languages.end(), tag) != c.languages.end();
    };
    EXPECT_EQ(locale::choose_language(c.process_locale, has_bundle, c.languages), c.want);
  }
}

TEST(ComputeUserLocale, EnvironmentToProcessLocaleToLanguage) {
  using Env = std::map<std::string, std::string, std::less<>>;
  struct Case {
    std::string_view name;
    Env env;
    std::string_view want_locale, want_language;
  };
  const Case cases[] = {
      {"nothing set", {}, "", "en"},
      {"LANG russian", {{"LANG", "ru_RU.UTF-8"}}, "ru-RU", "ru"},
      {"LANG english", {{"LANG", "en_US.UTF-8"}}, "en-US", "en"},
      {"LANG german", {{"LANG", "de_DE.UTF-8"}}, "de-DE", "en"},
      {"LANG C", {{"LANG", "C"}}, "", "en"},
      {"LANG POSIX", {{"LANG", "POSIX"}}, "", "en"},
      {"LANG C.UTF-8", {{"LANG", "C.UTF-8"}}, "", "en"},
      {"LANG empty", {{"LANG", ""}}, "", "en"},
      {"LANG odd case", {{"LANG", "RU_ru.utf8"}}, "ru-RU", "ru"},
      {"LANG three letters", {{"LANG", "rus_RU.UTF-8"}}, "rus-RU", "ru"},
      {"LANG a word", {{"LANG", "russian"}}, "russian", "ru"},
      {"LANG saaho", {{"LANG", "aa_ER.UTF-8@saaho"}}, "ssy-ER", "en"},
      {"LANG unconvertible", {{"LANG", "ru_RU@@"}}, "", "en"},
      {"LANG one letter", {{"LANG", "x"}}, "x", "en"},
      {"LC_ALL wins", {{"LC_ALL", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "ru-RU", "ru"},
      {"LC_ALL C", {{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, "", "en"},
      {"LC_ALL empty", {{"LC_ALL", ""}, {"LANG", "ru_RU.UTF-8"}}, "", "en"},
      {"LC_ALL unconvertible", {{"LC_ALL", "ru_RU@@"}, {"LANG", "ru_RU.UTF-8"}}, "ru-RU", "ru"},
      {"LC_ALL drops categories",
       {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANGUAGE", "ru"}},
       "en-US",
       "en"},
      {"LC_MESSAGES appends",
       {{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}},
       "en-US,messages=ru-RU",
       "en"},
      {"category equal to LANG",
       {{"LC_TIME", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}},
       "en-US",
       "en"},
      {"categories in table order",
       {{"LC_MEASUREMENT", "de_DE"},
        {"LC_CTYPE", "fr_FR"},
        {"LC_NUMERIC", "ru_RU"},
        {"LC_COLLATE", "bogus value"},
        {"LANG", "en_US"}},
       "en-US,ctype=fr-FR,numeric=ru-RU,measurement=de-DE",
       "en"},
      {"all eleven categories",
       {{"LC_CTYPE", "aa"},
        {"LC_NUMERIC", "bb"},
        {"LC_TIME", "cc"},
        {"LC_COLLATE", "dd"},
        {"LC_MONETARY", "ee"},
        {"LC_MESSAGES", "ff"},
        {"LC_PAPER", "gg"},
        {"LC_NAME", "hh"},
        {"LC_ADDRESS", "ii"},
        {"LC_TELEPHONE", "jj"},
        {"LC_MEASUREMENT", "kk"}},
       ",ctype=aa,numeric=bb,time=cc,collate=dd,monetary=ee,messages=ff,paper=gg,name=hh,"
       "address=ii,telephone=jj,measurement=kk",
       "en"},
      {"category without LANG", {{"LC_MESSAGES", "ru_RU.UTF-8"}}, ",messages=ru-RU", "en"},
      {"LANGUAGE without LANG", {{"LANGUAGE", "ru"}}, ",ru", "en"},
      {"LANGUAGE pieces",
       {{"LANGUAGE", "ru::de_DE:en_US:ru:bad value:"}, {"LANG", "en_US"}},
       "en-US,ru,de-DE",
       "en"},
      {"LANGUAGE after categories",
       {{"LANGUAGE", "de"}, {"LC_PAPER", "fr_FR"}, {"LANG", "it"}},
       "it,paper=fr-FR,de",
       "en"},
      {"accept language", {{"HTTP_ACCEPT_LANGUAGE", "ru"}, {"LANG", "en_US.UTF-8"}}, "ru", "ru"},
      {"accept language list",
       {{"HTTP_ACCEPT_LANGUAGE", "RU-ru,messages=en"}},
       "ru-RU,messages=en",
       "ru"},
      {"accept language with weights",
       {{"HTTP_ACCEPT_LANGUAGE", "ru-RU,ru;q=0.9"}, {"LANG", "en_US.UTF-8"}},
       "en-US",
       "en"},
      {"accept language empty", {{"HTTP_ACCEPT_LANGUAGE", ""}, {"LANG", "ru_RU.UTF-8"}}, "", "en"},
      {"accept language star", {{"HTTP_ACCEPT_LANGUAGE", "*"}}, "*", "en"},
      {"accept language beats LC_ALL",
       {{"HTTP_ACCEPT_LANGUAGE", "ru"}, {"LC_ALL", "en_US.UTF-8"}},
       "ru",
       "ru"},
      {"invalid UTF-8 is absent",
       {{"HTTP_ACCEPT_LANGUAGE", "\xFF"},
        {"LC_ALL", "ru\xC0"},
        {"LANG", "ru_RU.UTF-8"},
        {"LANGUAGE", "\xE2\x82"}},
       "ru-RU",
       "ru"},
      {"invalid UTF-8 LANG", {{"LANG", "ru_RU.\xFF"}}, "", "en"},
  };
  const std::vector<std::string> languages = {"en", "ru"};
  const auto has_bundle = [&](std::string_view tag) { return tag == "en" || tag == "ru"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string process_locale =
        locale::compute_user_locale([&](std::string_view name) -> std::optional<std::string> {
          const auto it = c.env.find(name);
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_EQ(process_locale, c.want_locale);
    EXPECT_EQ(locale::choose_language(process_locale, has_bundle, languages), c.want_language);
  }
}

// The real accessor reads the environment once; a later change is not seen.
TEST(UserLocale, ComputedOnceFromTheEnvironment) {
  EXPECT_EQ(&locale::user_locale(), &locale::user_locale());
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a snapshot, not a view
  const std::string first = locale::user_locale();
  ASSERT_EQ(setenv("HTTP_ACCEPT_LANGUAGE", "zz-ZZ", 1), 0);
  EXPECT_EQ(locale::user_locale(), first);
  unsetenv("HTTP_ACCEPT_LANGUAGE");
}

}  // namespace
