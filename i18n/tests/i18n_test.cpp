/*
 * Exercises the catalogue at several levels. The built-in resource texts are compared against a
 * table of labels. Each Registry test builds its own MessageRegistry with an injected locale, a
 * read counter and a captured diagnostic sink. The process-wide functions run in re-executed child
 * processes, so the environment can be set before the first lookup. Table tests cover
 * choose_language alone and compute_user_locale feeding into it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_sink.h"
#include "i18n/localization.h"
#include "locale/user_locale.h"
#include "resources/builtin.h"
#include "resources/choose_language.h"
#include "resources/message_registry.h"

namespace {

using namespace std::string_view_literals;

// One row per built-in message: its id and its expected text in each of the two built-in
// resources.
struct Label {
  std::string_view key, english, russian;
};

// Resource order.
constexpr Label labels[] = {
    {"unexpected_error", "Unexpected error!", "Произошла неожиданная ошибка!"},
    {"license_id_field", "License ID", "Идентификатор лицензии"},
    {"hardware_id_field", "Hardware ID (HID)", "Идентификатор аппаратного обеспечения (HID)"},
    {"system_uuid_field", "System UUID", "Идентификатор системы (UUID)"},
    {"license_start_field", "License start date", "Дата начала действия лицензии"},
    {"support_start_field", "Tech support start date", "Дата начала срока тех. поддержки"},
    {"support_stop_field", "Tech support stop date", "Дата окончания срока тех. поддержки"},
    {"user_name_field", "User name", "Имя пользователя"},
    {"user_code_field", "User code", "Код пользователя"},
    {"product_name_field", "Product name", "Имя продукта"},
    {"product_code_field", "Product code", "Код продукта"},
    {"bargain_code_field", "Deal code", "Код сделки"},
    {"major_release_field", "Major release number", "Номер релиза"},
    {"edition_field", "Edition", "Редакция"},
    {"license_type_field", "License type", "Тип лицензии"},
    {"license_metrics_list_field", "List of license metrics", "Список лицензионных метрик"},
    {"license_product_type_field", "Product type", "Тип продукта"},
    {"valid_thru_field", "License valid until date", "Дата окончания действия лицензии"},
};

// The expected resource is rebuilt from the table as "key = text\n" per label, with a blank line
// after unexpected_error only. The whole-text comparison therefore also fixes the entry order, the
// spacing and the absence of any other entries.
TEST(BuiltinResources, LayoutIsDefinitionBlankLineThenLabels) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english ? "en" : "ru");
    std::string want;
    for (const Label& label : labels) {
      want += std::string(label.key) + " = " +
              std::string(english ? label.english : label.russian) + "\n";
      if (label.key == "unexpected_error") want += "\n";
    }
    EXPECT_EQ(english ? resources::english : resources::russian, want);
  }
}

// A registry of its own per test, with the process locale given and diagnostics captured.
class Registry : public testing::Test {
 protected:
  // The lambda captures this, so the registry must not outlive the fixture. It copies the locale
  // text and counts each call, so tests can see how often the locale is asked.
  i18n::MessageRegistry make(const std::string& process_locale) {
    return i18n::MessageRegistry(
        [this, process_locale] {
          ++locale_reads;
          return process_locale;
        },
        diagnostics);
  }
  // A failed ASSERT inside this void helper returns only from the helper; the calling test goes
  // on.
  static void register_builtins(i18n::MessageRegistry& registry) {
    ASSERT_TRUE(registry.register_resource("en", resources::english));
    ASSERT_TRUE(registry.register_resource("ru", resources::russian));
  }

  // One sink for every registry a test makes, so all their diagnostic lines collect in one string.
  base::StringSink diagnostics;
  int locale_reads = 0;
};

// Success renders as "<ok>", so comparing it with an expected error text fails with a readable
// difference.
std::string failure_text(const base::Result<void, i18n::LocalizationError>& r) {
  return r ? std::string("<ok>") : base::to_string(r.error());
}

// Only the first locale entry counts. "de-DE,ru" tries "de", has no such bundle, and takes "en".
// "russian" tries "ru" and finds it. The empty locale goes straight to "en".
TEST_F(Registry, EveryLabelInTheChosenLanguage) {
  struct Case {
    std::string_view process_locale;
    bool russian;
  };
  for (const Case c : {Case{"en-US", false}, Case{"ru-RU", true}, Case{"", false},
                       Case{"de-DE,ru", false}, Case{"russian", true}}) {
    SCOPED_TRACE(c.process_locale);
    i18n::MessageRegistry registry = make(std::string(c.process_locale));
    register_builtins(registry);
    for (const Label& label : labels) {
      EXPECT_EQ(registry.lookup_message(label.key, nullptr),
                c.russian ? label.russian : label.english);
    }
  }
  EXPECT_EQ(diagnostics.str(), "");
}

// With no bundle, the first lookup chooses nothing and does not ask the locale, so it falls back
// with an empty language. Once "en" is registered, "ru-RU" tries "ru", finds no bundle and fixes
// "en". Registering Russian later changes nothing, and the locale has been read exactly once.
TEST_F(Registry, LanguageIsChosenOnceAtTheFirstLookupWithBundles) {
  i18n::MessageRegistry registry = make("ru-RU");
  EXPECT_EQ(registry.lookup_message("license_id_field", nullptr), ": {license_id_field}");
  EXPECT_EQ(registry.current_language(), "");
  EXPECT_EQ(locale_reads, 0);
  ASSERT_TRUE(registry.register_resource("en", resources::english));
  EXPECT_EQ(registry.lookup_message("license_id_field", nullptr), "License ID");
  EXPECT_EQ(registry.current_language(), "en");
  // Russian arrives later; the choice stands.
  ASSERT_TRUE(registry.register_resource("ru", resources::russian));
  EXPECT_EQ(registry.lookup_message("license_id_field", nullptr), "License ID");
  EXPECT_EQ(locale_reads, 1);
}

// "only_russian" misses in the chosen "en" and is found by the scan of the other listed languages.
// An entry with attributes but no value falls back. Ids match case-sensitively.
TEST_F(Registry, FallbacksAndOtherLanguages) {
  i18n::MessageRegistry registry = make("en-US");
  register_builtins(registry);
  ASSERT_TRUE(registry.register_resource("ru", "only_russian = Только по-русски\n"));
  ASSERT_TRUE(registry.register_resource("en", "attributes_only =\n    .a = A\n"));
  struct Case {
    std::string_view key, want;
  };
  const Case cases[] = {
      {"no_such_key", "en: {no_such_key}"},
      {"only_russian", "Только по-русски"},
      {"attributes_only", "en: {attributes_only}"},
      {"Unexpected_error", "en: {Unexpected_error}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(registry.lookup_message(c.key, nullptr), c.want);
  }
  EXPECT_EQ(diagnostics.str(), "");
  // The extra "en" and "ru" registrations did not list either language again.
  EXPECT_EQ(registry.languages(), (std::vector<std::string>{"en", "ru"}));
}

// The empty locale tries no prefix, and there is no "en" bundle, so the first listed language "ru"
// is chosen; the fallback names it.
TEST_F(Registry, FallbackNamesTheChosenLanguageWhenItHasNoBundle) {
  i18n::MessageRegistry registry = make("");
  ASSERT_TRUE(registry.register_resource("ru", resources::russian));
  EXPECT_EQ(registry.lookup_message("nothing", nullptr), "ru: {nothing}");
  EXPECT_EQ(registry.lookup_message("edition_field", nullptr), "Редакция");
}

// The same English text clashes on every id, one piece per label in resource order. The first text
// stays in force.
TEST_F(Registry, RegisteringTheSameKeysAgainIsAnOverride) {
  i18n::MessageRegistry registry = make("en");
  register_builtins(registry);
  const auto again = registry.register_resource("en", resources::english);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind(), i18n::LocalizationError::Kind::Override);
  std::string want;
  for (const Label& label : labels) want += "Overriding error message, " + std::string(label.key);
  EXPECT_EQ(base::to_string(again.error()), want);
  EXPECT_EQ(registry.languages(), (std::vector<std::string>{"en", "ru"}));
  EXPECT_EQ(registry.lookup_message("edition_field", nullptr), "Edition");
}

// The second definitions of "a" and "-t" clash; the term id is shown without its hyphen. "b" is
// kept in the bundle, but "de" is not listed. With locale "fr", no "en" bundle and nothing listed,
// choosing yields empty text, so the next lookup chooses again. After "c" registers cleanly, "de"
// is listed and chosen, and "a" and "b" resolve.
TEST_F(Registry, OverrideKeepsTheNewEntriesButDoesNotListTheLanguage) {
  i18n::MessageRegistry registry = make("fr");
  const auto clash = registry.register_resource("de", "a = A\n-t = T\na = A2\n-t = T2\nb = B\n");
  EXPECT_EQ(failure_text(clash), "Overriding error message, aOverriding error term, t");
  EXPECT_TRUE(registry.has_bundle("de"));
  EXPECT_TRUE(registry.languages().empty());
  // No "en" and nothing listed: no language can be chosen, so lookups fall back.
  EXPECT_EQ(registry.lookup_message("a", nullptr), ": {a}");
  ASSERT_TRUE(registry.register_resource("de", "c = C\n"));
  EXPECT_EQ(registry.lookup_message("a", nullptr), "A");
  EXPECT_EQ(registry.lookup_message("b", nullptr), "B");
}

// Adding new ids to a listed language keeps the old ones and the list unchanged.
TEST_F(Registry, NewKeysForAListedLanguage) {
  i18n::MessageRegistry registry = make("en");
  register_builtins(registry);
  ASSERT_TRUE(registry.register_resource("en", "extra_field = Extra\n"));
  EXPECT_EQ(registry.lookup_message("extra_field", nullptr), "Extra");
  EXPECT_EQ(registry.lookup_message("user_code_field", nullptr), "User code");
  EXPECT_EQ(registry.languages(), (std::vector<std::string>{"en", "ru"}));
}

// Each case starts from a fresh registry that holds only "en" with "a = A". Error spans are
// offsets into the source. In "x = X\ny\nz = {\n" the "=" was expected at the newline at 7, and
// (14, 14) is the end of the 14-character input. In "x = X\nbroken = }\n" the brace sits at 6 + 9
// = 15.
TEST_F(Registry, RefusedRegistrationsLeaveTheRegistryAsItWas) {
  struct Case {
    std::string_view name, language, source, want;
  };
  const Case cases[] = {
      {"short language subtag", "e", "x = X\n",
       "Parser error: The given language subtag is invalid"},
      {"empty tag", "", "x = X\n", "Parser error: The given language subtag is invalid"},
      {"bad later subtag", "en-US-Latn", "x = X\n", "Parser error: Invalid subtag"},
      {"syntax error", "fr", "x = X\ny\nz = {\n",
       "Parse error ExpectedToken(=) in (7, 8)Parse error ExpectedInlineExpression in (14, 14)"},
      {"syntax error in a known language", "en", "x = X\nbroken = }\n",
       "Parse error UnbalancedClosingBrace in (15, 16)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    i18n::MessageRegistry registry = make("en");
    ASSERT_TRUE(registry.register_resource("en", "a = A\n"));
    EXPECT_EQ(failure_text(registry.register_resource(c.language, c.source)), c.want);
    EXPECT_EQ(registry.languages(), std::vector<std::string>{"en"});
    // A refused tag gets no bundle; only "en" already had one.
    EXPECT_FALSE(registry.has_bundle(c.language) && c.language != "en");
    // Valid "x = X" was refused along with the rest of its resource.
    EXPECT_EQ(registry.lookup_message("x", nullptr), "en: {x}");
    EXPECT_EQ(registry.lookup_message("a", nullptr), "A");
  }
}

// Without arguments, "greeting" formats with its placeholder left in the text and is returned as
// is. "empty" formats to empty text and so falls back. Each lookup with errors writes one line,
// with the error list starting on its own indented line.
TEST_F(Registry, FormattingErrorsGoToTheDiagnosticLine) {
  i18n::MessageRegistry registry = make("en");
  ASSERT_TRUE(registry.register_resource("en",
                                         "greeting = Hello, {$name}!\n"
                                         "empty = {$missing ->\n   *[other] {\"\"}\n}\n"));
  fluent::Arguments args;
  args.set("name", std::string("Ann"));
  EXPECT_EQ(registry.lookup_message("greeting", &args), "Hello, Ann!");
  EXPECT_EQ(diagnostics.str(), "");
  EXPECT_EQ(registry.lookup_message("greeting", nullptr), "Hello, {$name}!");
  EXPECT_EQ(registry.lookup_message("empty", nullptr), "en: {empty}");
  EXPECT_EQ(diagnostics.str(),
            "Error formatting string, language: en, string_id: greeting, errors: \n"
            "  Unknown variable: $name\n"
            "Error formatting string, language: en, string_id: empty, errors: \n"
            "  Unknown variable: $missing\n");
}

// The process-wide catalogue, in a fresh process each (the death-test runner re-executes
// the binary), with the environment set before the first lookup.
class ProcessCatalogue : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Unsets the variables the compute_user_locale cases below read, so the parent's environment
// cannot pick the language.
void clear_locale_environment() {
  for (const char* name : {"HTTP_ACCEPT_LANGUAGE", "LC_ALL", "LANG", "LANGUAGE", "LC_CTYPE",
                           "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES",
                           "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT"}) {
    unsetenv(name);
  }
}

// Always exits: 0 on success, or 1 with a message on standard error. The death tests expect code 0
// and empty standard error, so any stray diagnostic also fails them.
[[noreturn]] void check_or_exit(bool ok, std::string_view what) {
  if (!ok) {
    fprintf(stderr, "failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::exit(1);
  }
  std::exit(0);
}

// The first lookup has no bundle, so it falls back and chooses nothing. LANG is read at the first
// lookup with bundles. Resetting LANG afterwards cannot move the fixed choice.
void russian_run() {
  clear_locale_environment();
  setenv("LANG", "ru_RU.UTF-8", 1);
  const bool before = i18n::lookup_message("license_id_field") == ": {license_id_field}";
  const bool registered = i18n::register_resource("en", resources::english).has_value() &&
                          i18n::register_resource("ru", resources::russian).has_value();
  const bool russian =
      i18n::lookup_message("hardware_id_field") == "Идентификатор аппаратного обеспечения (HID)";
  setenv("LANG", "en_US.UTF-8", 1);
  const bool kept = i18n::lookup_message("unexpected_error") == "Произошла неожиданная ошибка!";
  check_or_exit(before && registered && russian && kept, "russian run");
}

TEST_F(ProcessCatalogue, RussianLocaleGivesRussianLabels) {
  EXPECT_EXIT(russian_run(), testing::ExitedWithCode(0), "^$");
}

// The refused parse leaves the catalogue empty, so English then registers without a clash. An
// unused argument produces no diagnostic, which keeps standard error empty.
void refused_then_english_run() {
  clear_locale_environment();
  const auto bad = i18n::register_resource("en", "broken = {\n");
  const bool parse = !bad && bad.error().kind() == i18n::LocalizationError::Kind::Parse;
  const bool registered = i18n::register_resource("en", resources::english).has_value();
  const bool english = i18n::lookup_message("valid_thru_field") == "License valid until date";
  fluent::Arguments args;
  args.set("x", std::string("y"));
  const bool with_arguments = i18n::lookup_message("edition_field", args) == "Edition";
  check_or_exit(parse && registered && english && with_arguments, "refused then english run");
}

TEST_F(ProcessCatalogue, RefusedResourceThenEnglish) {
  EXPECT_EXIT(refused_then_english_run(), testing::ExitedWithCode(0), "^$");
}

// Formatting "hello" without "who" returns the placeholder text and writes the diagnostic line,
// which the expected pattern matches; its "$" is escaped.
void diagnostic_run() {
  clear_locale_environment();
  (void)i18n::register_resource("en", "hello = Hi {$who}\n");
  check_or_exit(i18n::lookup_message("hello") == "Hi {$who}", "diagnostic run");
}

TEST_F(ProcessCatalogue, FormattingDiagnosticOnStandardError) {
  EXPECT_EXIT(diagnostic_run(), testing::ExitedWithCode(0),
              "^Error formatting string, language: en, string_id: hello, errors: \n"
              "  Unknown variable: \\$who\n$");
}

// has_bundle answers from the case's own list, mirroring a registry whose bundles are exactly its
// listed languages.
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
    EXPECT_EQ(i18n::choose_language(c.process_locale, has_bundle, c.languages), c.want);
  }
}

// Each case gives an environment, the process locale compute_user_locale makes from it, and the
// language choose_language then picks from "en" and "ru". Because only the first entry counts,
// "en-US,messages=ru-RU" still gives "en". ",messages=ru-RU" has an empty first entry and gives
// "en". HTTP_ACCEPT_LANGUAGE with weights, and LC_ALL that cannot be converted, fall through to
// LANG.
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
  // A fixed bundle set, so each case differs only in its environment.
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
    EXPECT_EQ(i18n::choose_language(process_locale, has_bundle, languages), c.want_language);
  }
}

}  // namespace
