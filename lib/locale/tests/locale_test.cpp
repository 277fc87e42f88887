#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_sink.h"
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
  // Modifiers become a script subtag, a variant, or an unrecognized one a u-va extension cut to
  // eight characters ("abcdefghijk" gives "abcdefgh"). C and POSIX in any case give an empty tag
  // rather than a failure, and a codeset of 20 characters passes where 21 fail.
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
  // Expected forms: language lower case, four-letter script title case, region upper case, other
  // subtags lower case. Wildcards pass unchanged; a nine-letter subtag, an underscore, a space, a
  // leading digit or an empty subtag fails.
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
  // Repeats keep their first occurrence, and a category=value entry is lower-cased and dropped
  // when it repeats the default. An empty first entry survives, and a category name may have up to
  // 20 characters. Spaces, q-weights and a trailing comma fail.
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
  // Errors are compared by message: a bad first subtag and a bad later one (empty, out of order, a
  // lone letter, a codeset) give different errors. An underscore separator is accepted and cased
  // like a hyphen.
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
    // On success to_string gives the canonical form; otherwise the error is rendered through
    // base::to_string, so both meet in one comparison.
    EXPECT_EQ(id ? id->to_string() : base::to_string(id.error()), c.want);
  }
}

// The real accessor reads the environment once; a later change is not seen.
TEST(UserLocale, ComputedOnceFromTheEnvironment) {
  // Equal addresses show that the accessor returns one stored string, not a fresh value per call.
  EXPECT_EQ(&locale::user_locale(), &locale::user_locale());
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a snapshot, not a view
  const std::string first = locale::user_locale();
  // The overwrite flag 1 replaces any existing value. ASSERT ends the test if setenv fails, since
  // the check below would then prove nothing.
  ASSERT_EQ(setenv("HTTP_ACCEPT_LANGUAGE", "zz-ZZ", 1), 0);
  EXPECT_EQ(locale::user_locale(), first);
  unsetenv("HTTP_ACCEPT_LANGUAGE");
}

}  // namespace
