/*
 * Tests for the parts of license reading. They cover date formatting and range, value descriptions
 * and `plain_decimal`, error positions and the rendered error frame, and the conversion of a
 * serialized record into LicenseData. That conversion upper-cases some texts, sorts metric names
 * by byte and moves texts. Most tests are tables of named cases run under SCOPED_TRACE, so a
 * failure names its case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_sink.h"
#include "license/error_position.h"
#include "license/license_data.h"
#include "license/license_date.h"
#include "license/record.h"
#include "license/toml_read_error.h"
#include "license/value_description.h"
#include "names/named_values.h"
#include "toml/parse_error.h"

namespace license {
// Readable failures in gtest output; a name may hold NUL bytes.
void PrintTo(const LicenseMetric& metric, std::ostream* os) {
  *os << testing::PrintToString(std::string(metric.name)) << " = " << metric.limit;
}
}  // namespace license

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using license::ValueDescription;

// Dates format as day-month-year with a four-digit zero-padded year. Years above 9999 get a '+'
// and negative years a '-'. The latest date renders "UNLIMITED" and the earliest renders empty,
// whether built by `latest()`/`earliest()` or from their day 262143-12-31 or -262144-01-01.
TEST(FormatLicenseDate, PatternsAndEnds) {
  struct Case {
    std::string_view name;
    license::LicenseDate date;
    std::string_view want;
  };
  // `.value()` is taken unchecked, so every date in the table must be valid.
  const auto ymd = [](std::int64_t y, std::int64_t m, std::int64_t d) {
    return license::LicenseDate::from_ymd(y, m, d).value();
  };
  const Case cases[] = {
      {"ordinary", ymd(2024, 2, 1), "01-02-2024"},
      {"leap day", ymd(2024, 2, 29), "29-02-2024"},
      {"year 0", ymd(0, 1, 1), "01-01-0000"},
      {"three-digit year", ymd(999, 12, 31), "31-12-0999"},
      {"year 9999", ymd(9999, 12, 31), "31-12-9999"},
      {"year 10000", ymd(10000, 1, 1), "01-01-+10000"},
      {"year -1", ymd(-1, 6, 15), "15-06--0001"},
      {"year -12345", ymd(-12345, 3, 4), "04-03--12345"},
      {"day before the latest", ymd(262143, 12, 30), "30-12-+262143"},
      {"day after the earliest", ymd(-262144, 1, 2), "02-01--262144"},
      {"latest", license::LicenseDate::latest(), "UNLIMITED"},
      {"latest from its date", ymd(262143, 12, 31), "UNLIMITED"},
      {"earliest", license::LicenseDate::earliest(), ""},
      {"earliest from its date", ymd(-262144, 1, 1), ""},
  };
  // Each case is traced by name, so a mismatch reports which date failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(license::format_license_date(c.date), c.want);
  }
}

// 262144-01-01 and -262145-12-31 lie one day past each end of the range, so both are rejected.
// February 29 is rejected in 2023 and accepted in 2000.
TEST(LicenseDate, ValidityAndOrder) {
  EXPECT_FALSE(license::LicenseDate::from_ymd(2023, 2, 29).has_value());
  EXPECT_FALSE(license::LicenseDate::from_ymd(262144, 1, 1).has_value());
  EXPECT_FALSE(license::LicenseDate::from_ymd(-262145, 12, 31).has_value());
  EXPECT_TRUE(license::LicenseDate::from_ymd(2000, 2, 29).has_value());
  EXPECT_LT(license::LicenseDate::earliest(), license::LicenseDate::from_ymd(1, 1, 1).value());
  EXPECT_LT(license::LicenseDate::from_ymd(2024, 12, 31).value(),
            license::LicenseDate::from_ymd(2025, 1, 1).value());
  EXPECT_TRUE(license::LicenseDate::latest().is_unlimited());
}

// The cases cover each kind and each escape path. Controls, format characters, separators,
// private-use and unassigned characters are escaped. Printable non-ASCII, including a combining
// accent, is not. Floats print their shortest round-trip digits padded with zeros, so 2^60 shows
// "1152921504606847000" rather than its exact value.
TEST(ValueDescription, RendersEachKind) {
  struct Case {
    std::string_view name;
    ValueDescription value;
    std::string want;
  };
  // Used for the +inf and -inf cases, which print as words, not digits.
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"plain string", ValueDescription::string("1"), "string \"1\""},
      {"empty string", ValueDescription::string(""), "string \"\""},
      {"named escapes", ValueDescription::string("q\" b\\ n\n r\r t\t z"s + '\0'),
       "string \"q\\\" b\\\\ n\\n r\\r t\\t z\\0\""},
      {"other controls", ValueDescription::string("\x01\x1f\x7f"),
       "string \"\\u{1}\\u{1f}\\u{7f}\""},
      {"C1 control and no-break space", ValueDescription::string("\u0085\u00A0"),
       "string \"\\u{85}\\u{a0}\""},
      {"format characters", ValueDescription::string("\u00AD\u200B\u200D\uFEFF"),
       "string \"\\u{ad}\\u{200b}\\u{200d}\\u{feff}\""},
      {"separators", ValueDescription::string("\u2028\u2029\u3000 "),
       "string \"\\u{2028}\\u{2029}\\u{3000} \""},
      {"private use and unassigned", ValueDescription::string("\uE000\U000F0000\u0378"),
       "string \"\\u{e000}\\u{f0000}\\u{378}\""},
      {"printable non-ASCII", ValueDescription::string("Привет ü 😀 \u0301"),
       "string \"Привет ü 😀 \u0301\""},
      {"single quote stays", ValueDescription::string("it's"), "string \"it's\""},
      {"integer", ValueDescription::integer(-1), "integer `-1`"},
      {"large integer", ValueDescription::integer(4294967296), "integer `4294967296`"},
      {"least integer", ValueDescription::integer(std::numeric_limits<std::int64_t>::min()),
       "integer `-9223372036854775808`"},
      {"float", ValueDescription::floating(1.5), "floating point `1.5`"},
      {"whole float", ValueDescription::floating(1.0), "floating point `1`"},
      {"1e20", ValueDescription::floating(1e20), "floating point `100000000000000000000`"},
      {"small float", ValueDescription::floating(1e-7), "floating point `0.0000001`"},
      {"1e23 in its shortest digits", ValueDescription::floating(1e23),
       "floating point `100000000000000000000000`"},
      {"6.02e23 in its shortest digits", ValueDescription::floating(6.02e23),
       "floating point `602000000000000000000000`"},
      {"2^60 in its shortest digits", ValueDescription::floating(1152921504606846976.0),
       "floating point `1152921504606847000`"},
      {"greatest double", ValueDescription::floating(std::numeric_limits<double>::max()),
       "floating point `17976931348623157" + std::string(292, '0') + "`"},
      {"least subnormal", ValueDescription::floating(5e-324),
       "floating point `0." + std::string(323, '0') + "5`"},
      {"point inside the digits", ValueDescription::floating(-123456789.125),
       "floating point `-123456789.125`"},
      {"shortest digits", ValueDescription::floating(0.1), "floating point `0.1`"},
      {"negative zero", ValueDescription::floating(-0.0), "floating point `-0`"},
      {"inf", ValueDescription::floating(inf), "floating point `inf`"},
      {"-inf", ValueDescription::floating(-inf), "floating point `-inf`"},
      {"nan", ValueDescription::floating(std::nan("")), "floating point `NaN`"},
      {"negative nan", ValueDescription::floating(-std::nan("")), "floating point `NaN`"},
      {"true", ValueDescription::boolean(true), "boolean `true`"},
      {"false", ValueDescription::boolean(false), "boolean `false`"},
      {"map", ValueDescription::map(), "map"},
      {"sequence", ValueDescription::sequence(), "sequence"},
  };
  // Each description is rendered to a string and compared with the text a message would show.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::to_string(c.value), c.want);
  }
}

// Each value must print without an exponent and read back, through `std::strtod`, as the same
// double.
TEST(PlainDecimal, ExtremesReadBack) {
  const double values[] = {std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), 123456789.125, 5e-324,
                           -2.5e300};
  for (double v : values) {
    SCOPED_TRACE(v);
    const std::string text = license::plain_decimal(v);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
    // Exact equality holds only if `plain_decimal` kept every significant digit.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v);
  }
}

// Columns count characters, not bytes: in the multi-byte case, byte 6 sits in column 6 because "ж"
// counts once. Spans at or past the end still get a column, and an empty span gets one caret. CRLF
// lines keep their carriage return in the line text.
TEST(LocateError, LineColumnAndCarets) {
  struct Case {
    std::string_view name, text;
    base::Span span;
    license::ErrorPosition want;
  };
  const Case cases[] = {
      {"start of the first line", "abc = 1\n", {0, 3}, {1, 1, "abc = 1", 3}},
      {"empty span gives one caret", "abc = 1\n", {6, 6}, {1, 7, "abc = 1", 1}},
      {"second line", "a = 1\nbb = 2\n", {8, 9}, {2, 3, "bb = 2", 1}},
      {"at a line feed", "a = 1\nb = 2\n", {5, 6}, {1, 6, "a = 1", 1}},
      {"first byte of a line", "a = 1\nb = 2\n", {6, 7}, {2, 1, "b = 2", 1}},
      {"crlf keeps the carriage return", "a = 1\r\nb = 2\r\n", {11, 12}, {2, 5, "b = 2\r", 1}},
      {"carets stop at the line length", "key = \"abc\"\nx", {6, 13}, {1, 7, "key = \"abc\"", 7}},
      {"multi-byte characters count once", "ж = \"ё\" # é\nx", {6, 8}, {1, 6, "ж = \"ё\" # é", 2}},
      {"start at the end", "ab", {2, 2}, {1, 3, "ab", 1}},
      {"start at the end after a line feed", "a\nbc\n", {5, 5}, {2, 4, "bc", 1}},
      {"start past the end", "ab", {4, 4}, {1, 5, "ab", 1}},
      {"end after multi-byte last character", "xé", {3, 3}, {1, 3, "xé", 1}},
      {"empty text", "", {0, 0}, {1, 1, "", 1}},
      {"empty text past the end", "", {2, 3}, {1, 3, "", 1}},
      {"tenth line", "\n\n\n\n\n\n\n\n\nx = 1", {13, 14}, {10, 5, "x = 1", 1}},
  };
  // Each field of the position is compared separately, so a failure shows which one differs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const license::ErrorPosition got = license::locate_error(c.text, c.span);
    EXPECT_EQ(got.line, c.want.line);
    EXPECT_EQ(got.column, c.want.column);
    EXPECT_EQ(got.line_text, c.want.line_text);
    EXPECT_EQ(got.carets, c.want.carets);
  }
}

// Each error renders as its full text, frame included where there is a position. The unknown-field
// case lists every key of `record_fields` in table order. The id-generation and out-of-memory
// cases show only the message line.
TEST(TomlReadError, RendersMessageAndPosition) {
  struct Case {
    std::string_view name;
    license::TomlReadError error;
    std::string_view want;
  };
  const std::string_view seven_lines = "hid = \"x\"\n\n\n\n\n\nuser_name = 5\nuser_code = \"y\"\n";
  const Case cases[] = {
      {"missing field on an empty text", license::TomlReadError::missing_field("license_start", ""),
       "TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | \n"
       "  | ^\n"
       "missing field `license_start`\n"},
      {"missing field shows the first line",
       license::TomlReadError::missing_field("valid_thru", "# comment\nlid = 1\n"),
       "TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | # comment\n"
       "  | ^\n"
       "missing field `valid_thru`\n"},
      {"wrong kind on line 7",
       license::TomlReadError::invalid_type(ValueDescription::integer(5), "a string", {27, 28},
                                            seven_lines),
       "TOML parse error at line 7, column 13\n"
       "  |\n"
       "7 | user_name = 5\n"
       "  |             ^\n"
       "invalid type: integer `5`, expected a string\n"},
      {"unknown field", license::TomlReadError::unknown_field("comment", {0, 7}, "comment = 1"),
       "TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | comment = 1\n"
       "  | ^^^^^^^\n"
       "unknown field `comment`, expected one of `hid`, `system_uuid`, `lid`, "
       "`license_start`, `support_start`, `support_stop`, `user_name`, `user_code`, "
       "`product_name`, `product_code`, `bargain_code`, `major_release`, `minor_release`, "
       "`edition`, `license_type`, `product_type`, `valid_thru`, `metrics`\n"},
      {"invalid value",
       license::TomlReadError::invalid_value(ValueDescription::integer(-1), "u32", {16, 18},
                                             "major_release = -1"),
       "TOML parse error at line 1, column 17\n"
       "  |\n"
       "1 | major_release = -1\n"
       "  |                 ^^\n"
       "invalid value: integer `-1`, expected u32\n"},
      {"crlf line keeps its carriage return",
       license::TomlReadError::no_matching_variant({6, 7}, "lid = 5\r\nx = 1\r\n"),
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | lid = 5\r\n"
       "  |       ^\n"
       "data did not match any variant of untagged enum DesResult\n"},
      {"two-digit line numbers widen the gutter",
       license::TomlReadError::invalid_date({23, 28}, "\n\n\n\n\n\n\n\n\n\nvalid_thru = \"inf\""),
       "TOML parse error at line 11, column 14\n"
       "   |\n"
       "11 | valid_thru = \"inf\"\n"
       "   |              ^^^^^\n"
       "invalid date value\n"},
      {"invalid digital value",
       license::TomlReadError::invalid_digital_value({8, 11}, "[m]\na = 1.5"),
       "TOML parse error at line 2, column 5\n"
       "  |\n"
       "2 | a = 1.5\n"
       "  |     ^^^\n"
       "invalid digital value\n"},
      {"lenient date message",
       license::TomlReadError::date_text(
           date::DateReadError(date::DateReadError::Kind::TrailingInput), {16, 37},
           "license_start = \"2024-01-15T00:00:00\""),
       "TOML parse error at line 1, column 17\n"
       "  |\n"
       "1 | license_start = \"2024-01-15T00:00:00\"\n"
       "  |                 ^^^^^^^^^^^^^^^^^^^^^\n"
       "trailing input\n"},
      {"syntax error with several lines",
       license::TomlReadError::syntax(
           toml::ParseError::syntax(toml::Construct::String, {toml::Expected::Quote},
                                    toml::Reason::None, {6, 6}),
           "lid = \"abc"),
       "TOML parse error at line 1, column 7\n"
       "  |\n"
       "1 | lid = \"abc\n"
       "  |       ^\n"
       "invalid string\nexpected `\"`\n"},
      {"reader error past the end of the text",
       license::TomlReadError::syntax(toml::ParseError::recursion_limit({3, 3}), "a=["),
       "TOML parse error at line 1, column 4\n"
       "  |\n"
       "1 | a=[\n"
       "  |    ^\n"
       "recursion limit exceeded\n"},
      {"id generation failure", license::TomlReadError::id_generation(base::OsError(ENOSYS)),
       "failed to generate a license id: Function not implemented (os error 38)\n"},
      {"out of memory: no position", license::TomlReadError::out_of_memory(),
       "Cannot allocate memory (os error 12)\n"},
  };
  // Rendered through `base::to_string`, so the expected texts include the final line feed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::to_string(c.error), c.want);
  }
}

// A default record with only the metrics set, for tests that look at metrics alone.
license::LicenseDataSerialized record_with_metrics(names::NamedValues metrics) {
  license::LicenseDataSerialized record;
  record.metrics = std::move(metrics);
  return record;
}

// Only ASCII letters are upper-cased, and names sort by unsigned byte. So '-' (0x2D) < '0' < '9' <
// 'Z' < '_' (0x5F) < "ä" (0xC3...) < "Я" (0xD0...). A prefix sorts before its extensions, and NUL
// sorts before every other byte. An unlimited limit compares equal to 4294967295U.
TEST(LicenseDataFromRecord, MetricNamesUpperCasedAndSortedByByte) {
  struct Case {
    std::string_view name;
    names::NamedValues metrics;
    std::vector<license::LicenseMetric> want;
  };
  const Case cases[] = {
      {"upper-cased and sorted",
       {{"users", 10}, {"Cores", license::unlimited_metric_limit}, {"api-calls", 5}},
       {{"API-CALLS", 5}, {"CORES", 4294967295U}, {"USERS", 10}}},
      {"empty map", {}, {}},
      {"empty name first", {{"b", 1}, {"", 2}}, {{"", 2}, {"B", 1}}},
      {"hyphen, digits, capitals, underscore, non-ASCII",
       {{"ä", 1}, {"_x", 2}, {"z", 3}, {"9", 4}, {"-", 5}, {"Я", 6}, {"0a", 7}},
       {{"-", 5}, {"0A", 7}, {"9", 4}, {"Z", 3}, {"_X", 2}, {"ä", 1}, {"Я", 6}}},
      {"prefix sorts first", {{"ab", 1}, {"a", 2}, {"abc", 3}}, {{"A", 2}, {"AB", 1}, {"ABC", 3}}},
      {"long names",
       {{"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 1}, {"aaaaaaaaaaaaaaaaaaaaaaaaa", 2}},
       {{"AAAAAAAAAAAAAAAAAAAAAAAAA", 2}, {"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", 1}}},
      {"names around sixteen bytes",
       {{"abcdefghijklmnopq", 1},
        {"abcdefghijklmnop", 2},
        {"abcdefghijklmno", 3},
        {"abcdefghijklmnopr", 4},
        {"abcdefghijklmnoa", 5}},
       {{"ABCDEFGHIJKLMNO", 3},
        {"ABCDEFGHIJKLMNOA", 5},
        {"ABCDEFGHIJKLMNOP", 2},
        {"ABCDEFGHIJKLMNOPQ", 1},
        {"ABCDEFGHIJKLMNOPR", 4}}},
      {"long names differing late",
       {{"metric-with-a-long-name-2", 1},
        {"metric-with-a-long-name-10", 2},
        {"metric-with-a-long-name-1", 3}},
       {{"METRIC-WITH-A-LONG-NAME-1", 3},
        {"METRIC-WITH-A-LONG-NAME-10", 2},
        {"METRIC-WITH-A-LONG-NAME-2", 1}}},
      {"NUL bytes sort before every other byte",
       {{"a\0"s, 1}, {"a", 2}, {"a\0b"s, 3}, {"\0"s, 4}, {"", 5}},
       {{"", 5}, {"\0"sv, 4}, {"A", 2}, {"A\0"sv, 1}, {"A\0B"sv, 3}}},
  };
  // Each case converts a fresh record and compares the metric list, in order, with the expected
  // names and limits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const license::LicenseData data =
        license::license_data_from_record(record_with_metrics(c.metrics));
    const license::LicenseMetrics got = data.metrics();
    EXPECT_EQ(std::vector(got.begin(), got.end()), c.want);
  }
}

// Names over a small alphabet, many sharing long prefixes, ordered as plain strings are.
TEST(LicenseDataFromRecord, SortAgreesWithStringOrder) {
  // The explicit length keeps the embedded NUL and the 0xFF byte inside the view.
  const std::string_view alphabet{"aZ_-\0\xFF", 6};
  names::NamedValues metrics;
  std::vector<std::string> want;
  // A fixed-seed linear congruential step, so every run builds the same 3000 names.
  std::uint32_t state = 12345;
  for (std::uint32_t i = 0; i < 3000; ++i) {
    state = state * 1103515245U + 12345U;
    // Each name starts as 12 to 21 'q's, so many names share long prefixes.
    std::string name(12 + (state >> 16) % 10, 'q');
    for (std::size_t k = 0; k < name.size(); ++k) {
      state = state * 1103515245U + 12345U;
      // About one position in sixteen is replaced by a character from the alphabet.
      if ((state >> 20) % 16 == 0) name[k] = alphabet[(state >> 8) % alphabet.size()];
    }
    name += std::to_string(i);  // unique, so that the order is fully defined
    metrics.push_back(name, i);
    // The expected names are upper-cased like the conversion: ASCII a–z only, so NUL and 0xFF stay
    // as they are.
    for (char& ch : name) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    }
    want.push_back(name);
  }
  // `std::string` compares chars as unsigned char, so this order matches the byte order the
  // conversion is expected to produce.
  std::sort(want.begin(), want.end());
  const license::LicenseData data =
      license::license_data_from_record(record_with_metrics(std::move(metrics)));
  std::vector<std::string> got;
  for (const auto& [name, limit] : data.metrics()) got.emplace_back(name);
  EXPECT_EQ(got, want);
}

// "b" and "B" both become "B", and both entries stay. The test does not fix their relative order.
TEST(LicenseDataFromRecord, NamesEqualAfterUpperCasingBothStay) {
  const license::LicenseData data =
      license::license_data_from_record(record_with_metrics({{"b", 1}, {"a", 2}, {"B", 3}}));
  const auto got = data.metrics();
  ASSERT_EQ(got.size(), 3U);
  EXPECT_EQ(got[0], license::LicenseMetric("A", 2));
  EXPECT_EQ(got[1].name, "B");
  EXPECT_EQ(got[2].name, "B");
  // A sum of 4 with unequal limits means the two "B" entries hold 1 and 3, one each.
  EXPECT_EQ(got[1].limit + got[2].limit, 4U);
  EXPECT_NE(got[1].limit, got[2].limit);
}

// Only `hid`, `system_uuid`, `product_code`, `edition` and `product_type` are upper-cased. `lid`
// and the other texts keep their case. Only ASCII letters change, so "жук" and "é" stay as they
// are.
TEST(LicenseDataFromRecord, UpperCasesExactlyTheNamedFields) {
  license::LicenseDataSerialized record;
  record.hid = "ab-cd-12 жук";
  record.system_uuid = "6f1c2a9e-3b7d";
  record.lid = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
  record.license_start = license::LicenseDate::from_ymd(2024, 2, 1).value();
  record.support_start = license::LicenseDate::from_ymd(2024, 2, 2).value();
  record.support_stop = license::LicenseDate::latest();
  record.user_name = "Mixed Case user";
  record.user_code = "cust-1";
  record.product_name = "Prod name";
  record.product_code = "eps-enterprise";
  record.bargain_code = "deal-1";
  record.major_release = 0;
  record.minor_release = 7;
  record.edition = "enterprise édition";
  record.license_type = "subscription";
  record.product_type = "server";
  record.valid_thru = license::LicenseDate::latest();
  const license::LicenseData data = license::license_data_from_record(std::move(record));
  EXPECT_EQ(data.hid(), "AB-CD-12 жук");
  EXPECT_EQ(data.system_uuid(), "6F1C2A9E-3B7D");
  EXPECT_EQ(data.lid(), "7c9e6679-7425-40de-944b-e07fc1f90ae7");
  EXPECT_EQ(data.license_start(), license::LicenseDate::from_ymd(2024, 2, 1).value());
  EXPECT_EQ(data.support_start(), license::LicenseDate::from_ymd(2024, 2, 2).value());
  EXPECT_EQ(data.support_stop(), license::LicenseDate::latest());
  EXPECT_EQ(data.user_name(), "Mixed Case user");
  EXPECT_EQ(data.user_code(), "cust-1");
  EXPECT_EQ(data.product_name(), "Prod name");
  EXPECT_EQ(data.product_code(), "EPS-ENTERPRISE");
  EXPECT_EQ(data.bargain_code(), "deal-1");
  EXPECT_EQ(data.major_release(), 0U);
  EXPECT_EQ(data.minor_release(), 7U);
  EXPECT_EQ(data.edition(), "ENTERPRISE éDITION");
  EXPECT_EQ(data.license_type(), "subscription");
  EXPECT_EQ(data.product_type(), "SERVER");
  EXPECT_EQ(data.valid_thru(), license::LicenseDate::latest());
  EXPECT_TRUE(data.metrics().empty());
}

// A default record leaves `hid` and `system_uuid` as empty texts and both support dates without a
// value.
TEST(LicenseDataFromRecord, AbsentOptionalsGiveEmptyTexts) {
  license::LicenseDataSerialized record;
  const license::LicenseData data = license::license_data_from_record(std::move(record));
  EXPECT_EQ(data.hid(), "");
  EXPECT_EQ(data.system_uuid(), "");
  EXPECT_FALSE(data.support_start().has_value());
  EXPECT_FALSE(data.support_stop().has_value());
}

// The 100-byte texts are longer than the in-object buffer of common std::string implementations. A
// move therefore keeps their heap buffer, and equal data pointers show that nothing was copied.
TEST(LicenseDataFromRecord, MovesTextsWithoutCopying) {
  license::LicenseDataSerialized record;
  record.user_name = std::string(100, 'u');
  record.edition = std::string(100, 'e');
  record.metrics = {{std::string(100, 'm'), 1}};
  const char* user_name = record.user_name.data();
  const char* edition = record.edition.data();
  const char* metric = record.metrics[0].name.data();
  const license::LicenseData data = license::license_data_from_record(std::move(record));
  // The text now owned by `data` must start at the same address as the string moved out of
  // `record`.
  EXPECT_EQ(data.user_name().data(), user_name);
  EXPECT_EQ(data.edition().data(), edition);
  EXPECT_EQ(data.metrics()[0].name.data(), metric);
}

}  // namespace
