/*
 * Tests license::read_license_record, which parses TOML record text handed over in a
 * base::LargeBuffer into a license::LicenseDataSerialized, and license::license_data_from_record,
 * which turns that record into a license::LicenseData with upper-cased, sorted metrics. Most
 * failure cases go through read_error, which renders the reader's error to text, and compare it
 * with a message built by one_caret_error, so line, column, caret width and wording are all
 * pinned. FixedSource makes any generated license id equal fresh_id and counts how often it was
 * asked for bytes. FailingSource makes id generation fail. Valid records are built from
 * required_keys, with metrics appended, since the reader rejects a record without them.
 */
#include "license/record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_sink.h"
#include "license/license_data.h"
#include "license/license_date.h"
#include "test_support/limited_child.h"
#include "uuid/random_source.h"

namespace {

using namespace std::string_literals;
using license::LicenseDate;

// Every key, each with a valid value.
constexpr std::string_view full_record =
    "hid = \"ab-cd-12\"\n"
    "system_uuid = \"6f1c2a9e-3b7d-4e21-9c55-0d8e7f6a1b23\"\n"
    "lid = \"7C9E6679-7425-40DE-944B-E07FC1F90AE7\"\n"
    "license_start = \"2024-02-01\"\n"
    "support_start = \"2024-02-01\"\n"
    "support_stop = \"2025-01-31\"\n"
    "user_name = \"Example Licensee\"\n"
    "user_code = \"cust-1\"\n"
    "product_name = \"Example Product\"\n"
    "product_code = \"eps\"\n"
    "bargain_code = \"deal-7\"\n"
    "major_release = 3\n"
    "minor_release = 1\n"
    "edition = \"enterprise\"\n"
    "license_type = \"subscription\"\n"
    "product_type = \"server\"\n"
    "valid_thru = inf\n"
    "\n"
    "[metrics]\n"
    "users = 10\n"
    "Cores = inf\n"
    "api-calls = 5\n";

// The required keys alone, before a [metrics] table; cases append their own lines.
constexpr std::string_view required_keys =
    "license_start = \"2024-02-01\"\n"
    "user_name = \"u\"\n"
    "user_code = \"c\"\n"
    "product_name = \"p\"\n"
    "product_code = \"pc\"\n"
    "bargain_code = \"b\"\n"
    "major_release = 1\n"
    "minor_release = 0\n"
    "edition = \"e\"\n"
    "license_type = \"t\"\n"
    "product_type = \"pt\"\n"
    "valid_thru = \"2030-12-31\"\n";

// Random source whose bytes are all 0x11, so a record that gets a generated lid always gets the
// same one, which the tests expect to be fresh_id.
class FixedSource final : public uuid::RandomSource {
 public:
  // Counts the request before filling, so a test can check that no id was generated.
  base::Result<void, base::OsError> fill(std::span<std::uint8_t> out) override {
    ++calls;
    for (std::uint8_t& b : out) b = 0x11;
    return {};
  }
  // Number of fill requests so far; FullRecordReads expects 0 because its lid is readable.
  int calls = 0;
};

// Random source that always fails with EAGAIN, so the error text the reader builds from it can be
// checked.
class FailingSource final : public uuid::RandomSource {
 public:
  base::Result<void, base::OsError> fill(std::span<std::uint8_t>) override {
    // The reader is expected to report this as "failed to generate a license id" followed by the
    // OS text for EAGAIN.
    return base::Unexpected(base::OsError(EAGAIN));
  }
};

// The record text in the buffer the reader takes over.
base::LargeBuffer buffer(std::string_view text) {
  // Dereferences the copy_of result directly and moves the buffer out, because read_license_record
  // takes ownership of its text.
  return std::move(*base::LargeBuffer::copy_of(text));
}

// The lid the tests expect when a record has no usable lid and FixedSource supplies the bytes:
// every digit 1 except the version digit 4 and the variant digit 9.
constexpr std::string_view fresh_id = "11111111-1111-4111-9111-111111111111";

// Returns "(read)" on success so that one string comparison covers both outcomes.
std::string read_error(std::string_view text) {
  FixedSource random;
  const auto read = license::read_license_record(buffer(text), random);
  // The success sentinel cannot look like a rendered error, which always starts with "TOML parse
  // error" or another message.
  if (read) return "(read)";
  return base::to_string(read.error());
}

std::string one_caret_error(std::size_t line, std::size_t column, std::string_view line_text,
                            std::size_t carets, std::string_view message) {
  const std::string number = std::to_string(line);
  // The gutter is one space wider than the line number, so the bars line up under the " | " that
  // follows the number.
  const std::string gutter(number.size() + 1, ' ');
  // Column spaces after the bar put the first caret under the given 1-based column, because the
  // source line's " | " prefix is one character longer than the caret line's "|".
  return "TOML parse error at line " + number + ", column " + std::to_string(column) + "\n" +
         gutter + "|\n" + number + " | " + std::string(line_text) + "\n" + gutter + "|" +
         std::string(column, ' ') + std::string(carets, '^') + "\n" + std::string(message) + "\n";
}

// Each case pins the complete rendered message. Columns count characters: the byte-order mark
// counts as one, and so does the two-byte character in the multi-byte key case. The caret run
// instead spans the value's bytes, so the escaped description gets 17 carets, with é taking two.
TEST(ReadLicenseRecord, MessagesAndPositions) {
  struct Case {
    std::string_view name;
    std::string text;
    std::string want;
  };
  // The expected list gives the keys in the order the reader names them, with metrics last; every
  // unknown-key message ends with this list.
  const std::string unknown_list =
      ", expected one of `hid`, `system_uuid`, `lid`, `license_start`, `support_start`, "
      "`support_stop`, `user_name`, `user_code`, `product_name`, `product_code`, "
      "`bargain_code`, `major_release`, `minor_release`, `edition`, `license_type`, "
      "`product_type`, `valid_thru`, `metrics`";
  const std::string r(required_keys);
  const Case cases[] = {
      {"empty text", "",
       "TOML parse error at line 1, column 1\n  |\n1 | \n  | ^\nmissing field `license_start`\n"},
      {"user_name on line 7", "hid = \"h\"\n\n\n\n\n\nuser_name = 5\n",
       "TOML parse error at line 7, column 13\n"
       "  |\n"
       "7 | user_name = 5\n"
       "  |             ^\n"
       "invalid type: integer `5`, expected a string\n"},
      {"unknown key", r + "comment = \"x\"\n",
       one_caret_error(13, 1, "comment = \"x\"", 7, "unknown field `comment`" + unknown_list)},
      {"unknown table", r + "[comment]\nx = 1\n",
       one_caret_error(13, 2, "[comment]", 7, "unknown field `comment`" + unknown_list)},
      {"key in capitals", "USER_NAME = \"x\"\n",
       one_caret_error(1, 1, "USER_NAME = \"x\"", 9, "unknown field `USER_NAME`" + unknown_list)},
      {"quoted unknown key", "\"a b\" = 1\n",
       one_caret_error(1, 1, "\"a b\" = 1", 5, "unknown field `a b`" + unknown_list)},
      {"missing user_name and valid_thru", "license_start = \"2024-01-01\"\n",
       one_caret_error(1, 1, "license_start = \"2024-01-01\"", 1, "missing field `user_name`")},
      {"missing metrics", r,
       one_caret_error(1, 1, "license_start = \"2024-02-01\"", 1, "missing field `metrics`")},
      {"bad value hides a missing key", "major_release = \"1\"\n",
       one_caret_error(1, 17, "major_release = \"1\"", 3,
                       "invalid type: string \"1\", expected u32")},
      {"first failure in the text wins", "user_code = 1\nfoo = 2\n",
       one_caret_error(1, 13, "user_code = 1", 1, "invalid type: integer `1`, expected a string")},
      {"unknown key before a bad value", "foo = 2\nuser_code = 1\n",
       one_caret_error(1, 1, "foo = 2", 3, "unknown field `foo`" + unknown_list)},
      {"release -1", "major_release = -1\n",
       one_caret_error(1, 17, "major_release = -1", 2,
                       "invalid value: integer `-1`, expected u32")},
      {"release 2^32", "minor_release = 4294967296\n",
       one_caret_error(1, 17, "minor_release = 4294967296", 10,
                       "invalid value: integer `4294967296`, expected u32")},
      {"release float", "major_release = 1.5\n",
       one_caret_error(1, 17, "major_release = 1.5", 3,
                       "invalid type: floating point `1.5`, expected u32")},
      {"release 1e23", "major_release = 1e23\n",
       one_caret_error(1, 17, "major_release = 1e23", 4,
                       "invalid type: floating point `100000000000000000000000`, expected u32")},
      {"release boolean", "major_release = true\n",
       one_caret_error(1, 17, "major_release = true", 4,
                       "invalid type: boolean `true`, expected u32")},
      {"text as array", "edition = [1, 2]\n",
       one_caret_error(1, 11, "edition = [1, 2]", 6, "invalid type: sequence, expected a string")},
      {"text as inline table", "hid = {a = 1}\n",
       one_caret_error(1, 7, "hid = {a = 1}", 7, "invalid type: map, expected a string")},
      {"text as float 1e20", "hid = 1e20\n",
       one_caret_error(1, 7, "hid = 1e20", 4,
                       "invalid type: floating point `100000000000000000000`, expected a string")},
      {"text as escaped-free date-time", "system_uuid = 1979-05-27T07:32:00Z\n",
       one_caret_error(1, 15, "system_uuid = 1979-05-27T07:32:00Z", 20,
                       "invalid type: map, expected a string")},
      {"license_start unquoted", "license_start = 2024-01-15\n",
       one_caret_error(1, 17, "license_start = 2024-01-15", 10,
                       "invalid type: map, expected a formatted date string")},
      {"license_start integer", "license_start = 20240115\n",
       one_caret_error(1, 17, "license_start = 20240115", 8,
                       "invalid type: integer `20240115`, expected a formatted date string")},
      {"license_start 30 February", "license_start = \"2024-02-30\"\n",
       one_caret_error(1, 17, "license_start = \"2024-02-30\"", 12, "input is out of range")},
      {"license_start with a time", "license_start = \"2024-01-15T00:00:00\"\n",
       one_caret_error(1, 17, "license_start = \"2024-01-15T00:00:00\"", 21, "trailing input")},
      {"license_start empty", "license_start = \"\"\n",
       one_caret_error(1, 17, "license_start = \"\"", 2, "premature end of input")},
      {"license_start slashes", "license_start = \"2024/01/15\"\n",
       one_caret_error(1, 17, "license_start = \"2024/01/15\"", 12,
                       "input contains invalid characters")},
      {"valid_thru string inf", "valid_thru = \"inf\"\n",
       one_caret_error(1, 14, "valid_thru = \"inf\"", 5, "invalid date value")},
      {"valid_thru -inf", "valid_thru = -inf\n",
       one_caret_error(1, 14, "valid_thru = -inf", 4, "invalid date value")},
      {"valid_thru nan", "valid_thru = nan\n",
       one_caret_error(1, 14, "valid_thru = nan", 3, "invalid date value")},
      {"valid_thru integer", "valid_thru = 5\n",
       one_caret_error(1, 14, "valid_thru = 5", 1, "invalid date value")},
      {"valid_thru finite float", "valid_thru = 1e308\n",
       one_caret_error(1, 14, "valid_thru = 1e308", 5, "invalid date value")},
      {"valid_thru boolean", "valid_thru = true\n",
       one_caret_error(1, 14, "valid_thru = true", 4,
                       "data did not match any variant of untagged enum DesResult")},
      {"valid_thru unquoted date", "valid_thru = 2024-01-15\n",
       one_caret_error(1, 14, "valid_thru = 2024-01-15", 10,
                       "data did not match any variant of untagged enum DesResult")},
      {"valid_thru array", "valid_thru = []\n",
       one_caret_error(1, 14, "valid_thru = []", 2,
                       "data did not match any variant of untagged enum DesResult")},
      {"valid_thru 30 February", "valid_thru = \"2024-02-30\"\n",
       one_caret_error(1, 14, "valid_thru = \"2024-02-30\"", 12, "invalid date value")},
      {"support_start inf", "support_start = inf\n",
       one_caret_error(1, 17, "support_start = inf", 3, "invalid date value")},
      {"support_start trailing space", "support_start = \"2024-01-15 \"\n",
       one_caret_error(1, 17, "support_start = \"2024-01-15 \"", 13, "invalid date value")},
      {"support_stop space before hyphen", "support_stop = \"2024 -01-15\"\n",
       one_caret_error(1, 16, "support_stop = \"2024 -01-15\"", 13, "invalid date value")},
      {"lid integer", "lid = 5\n",
       one_caret_error(1, 7, "lid = 5", 1,
                       "data did not match any variant of untagged enum DesResult")},
      {"lid table", "[lid]\n",
       one_caret_error(1, 1, "[lid]", 5,
                       "data did not match any variant of untagged enum DesResult")},
      {"metric -1", "[metrics]\nusers = -1\n",
       one_caret_error(2, 9, "users = -1", 2, "invalid digital value")},
      {"metric 2^32", "[metrics]\nusers = 4294967296\n",
       one_caret_error(2, 9, "users = 4294967296", 10, "invalid digital value")},
      {"metric 1.5", "[metrics]\nusers = 1.5\n",
       one_caret_error(2, 9, "users = 1.5", 3, "invalid digital value")},
      {"metric -inf", "metrics = {a = 1, b = -inf}\n",
       one_caret_error(1, 23, "metrics = {a = 1, b = -inf}", 4, "invalid digital value")},
      {"metric nan", "metrics = {a = nan}\n",
       one_caret_error(1, 16, "metrics = {a = nan}", 3, "invalid digital value")},
      {"metric string", "[metrics]\nusers = \"ten\"\n",
       one_caret_error(2, 9, "users = \"ten\"", 5,
                       "invalid type: string \"ten\", expected any u32 or inf")},
      {"metric boolean", "[metrics]\nusers = false\n",
       one_caret_error(2, 9, "users = false", 5,
                       "invalid type: boolean `false`, expected any u32 or inf")},
      {"metric inline table", "metrics = {a = {b = 1}}\n",
       one_caret_error(1, 16, "metrics = {a = {b = 1}}", 7,
                       "invalid type: map, expected any u32 or inf")},
      {"metric sub-table", "[metrics]\na = 1\n[metrics.sub]\nb = 2\n",
       one_caret_error(3, 1, "[metrics.sub]", 13, "invalid type: map, expected any u32 or inf")},
      {"metrics integer", "metrics = 5\n",
       one_caret_error(1, 11, "metrics = 5", 1, "invalid type: integer `5`, expected a map")},
      {"metrics array of tables", "[[metrics]]\na = 1\n",
       one_caret_error(1, 1, "[[metrics]]", 11, "invalid type: sequence, expected a map")},
      {"metrics array", "metrics = [1]\n",
       one_caret_error(1, 11, "metrics = [1]", 3, "invalid type: sequence, expected a map")},
      {"escaped description", "major_release = \"q\\\"\\\\\\t\\u0001\u00e9\"\n",
       one_caret_error(1, 17, "major_release = \"q\\\"\\\\\\t\\u0001\u00e9\"", 17,
                       "invalid type: string \"q\\\"\\\\\\t\\u{1}\u00e9\", expected u32")},
      {"crlf line ends", "hid = \"a\"\r\nuser_name = 5\r\n",
       one_caret_error(2, 13, "user_name = 5\r", 1,
                       "invalid type: integer `5`, expected a string")},
      {"multi-byte key before the value", "metrics = {\"\u0436\" = 1, b = -1}\n",
       one_caret_error(1, 25, "metrics = {\"\u0436\" = 1, b = -1}", 2, "invalid digital value")},
      {"byte-order mark counts as a character",
       "\xEF\xBB\xBF"
       "comment = 1\n",
       one_caret_error(1, 2,
                       "\xEF\xBB\xBF"
                       "comment = 1",
                       7, "unknown field `comment`" + unknown_list)},
  };
  // SCOPED_TRACE names the failing case, because all cases share one EXPECT_EQ.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_error(c.text), c.want);
  }
}

// Leaving out any one required key reports that key, wherever it stands in the text.
TEST(ReadLicenseRecord, EachRequiredKeyLeftOutIsMissing) {
  // Starts from a record that reads, so the only fault in each variant is the one line removed.
  const std::string text = std::string(required_keys) + "metrics = {}\n";
  ASSERT_EQ(read_error(text), "(read)");
  int keys = 0;
  // Walks the text one line per pass. keys counts the lines, each of which begins with one
  // required key.
  for (std::size_t begin = 0; begin < text.size(); ++keys) {
    // Every line of text ends in '\n', so find never returns npos here and end is the start of the
    // next line.
    const std::size_t end = text.find('\n', begin) + 1;
    // The key is everything before the first space, for example "license_start" from
    // "license_start = ...".
    const std::string key = text.substr(begin, text.find(' ', begin) - begin);
    SCOPED_TRACE(key);
    const std::string error = read_error(text.substr(0, begin) + text.substr(end));
    EXPECT_TRUE(error.ends_with("\nmissing field `" + key + "`\n")) << error;
    begin = end;
  }
  // The 12 lines of required_keys plus the final metrics line make 13, so metrics counts as
  // required too.
  EXPECT_EQ(keys, 13);
}

// Duplicate-key errors come from the TOML parse itself, so only the header prefix and the final
// message line are checked, not the positions.
TEST(ReadLicenseRecord, StructuralErrorsOfTheReaderEndTheirMessages) {
  struct Case {
    std::string_view name, text, last_line;
  };
  const Case cases[] = {
      {"lid twice", "lid = \"a\"\nlid = \"b\"\n", "duplicate key `lid` in document root"},
      {"metric twice", "[metrics]\na = 1\na = 2\n", "duplicate key `a` in table `metrics`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = read_error(c.text);
    // ASSERT so that a message in another format does not also fail the ends_with check with a
    // confusing result.
    ASSERT_TRUE(got.starts_with("TOML parse error at line ")) << got;
    EXPECT_TRUE(got.ends_with("\n" + std::string(c.last_line) + "\n")) << got;
  }
}

// Reads every key, then checks the stored values and what license_data_from_record makes of them.
TEST(ReadLicenseRecord, FullRecordReads) {
  FixedSource random;
  auto read = license::read_license_record(buffer(full_record), random);
  ASSERT_TRUE(read.has_value()) << base::to_string(read.error());
  const license::LicenseDataSerialized& r = *read;
  EXPECT_EQ(r.hid, "ab-cd-12");
  EXPECT_EQ(r.system_uuid, "6f1c2a9e-3b7d-4e21-9c55-0d8e7f6a1b23");
  // The lid is stored in lower case, even though full_record writes it in capitals.
  EXPECT_EQ(r.lid, "7c9e6679-7425-40de-944b-e07fc1f90ae7");
  EXPECT_EQ(r.license_start, LicenseDate::from_ymd(2024, 2, 1));
  EXPECT_EQ(r.support_start, LicenseDate::from_ymd(2024, 2, 1));
  EXPECT_EQ(r.support_stop, LicenseDate::from_ymd(2025, 1, 31));
  EXPECT_EQ(r.user_name, "Example Licensee");
  EXPECT_EQ(r.user_code, "cust-1");
  EXPECT_EQ(r.product_name, "Example Product");
  EXPECT_EQ(r.product_code, "eps");
  EXPECT_EQ(r.bargain_code, "deal-7");
  EXPECT_EQ(r.major_release, 3U);
  EXPECT_EQ(r.minor_release, 1U);
  EXPECT_EQ(r.edition, "enterprise");
  EXPECT_EQ(r.license_type, "subscription");
  EXPECT_EQ(r.product_type, "server");
  // The unquoted float inf in valid_thru becomes LicenseDate::latest().
  EXPECT_EQ(r.valid_thru, LicenseDate::latest());
  // Metrics keep text order and written case in the record, and a metric of inf becomes
  // 4294967295, the largest u32.
  const names::NamedValues metrics = {{"users", 10}, {"Cores", 4294967295U}, {"api-calls", 5}};
  EXPECT_EQ(r.metrics, metrics);
  // Zero fill calls show that a readable lid uses no random bytes.
  EXPECT_EQ(random.calls, 0);

  // The model upper-cases metric names and sorts them by name, so "API-CALLS" comes before "CORES"
  // and "USERS". It also upper-cases hid and product_code.
  const license::LicenseData data = license::license_data_from_record(std::move(*read));
  const std::vector<license::LicenseMetric> sorted = {
      {"API-CALLS", 5}, {"CORES", 4294967295U}, {"USERS", 10}};
  const license::LicenseMetrics got = data.metrics();
  EXPECT_EQ(std::vector(got.begin(), got.end()), sorted);
  EXPECT_EQ(data.hid(), "AB-CD-12");
  EXPECT_EQ(data.product_code(), "EPS");
}

// One value of a record that reads: the key, its TOML text, and what the record holds.
TEST(ReadLicenseRecord, AcceptedValues) {
  // check receives the record that was read and tests only the fields its case is about.
  struct Case {
    std::string_view name, lines;
    std::function<void(const license::LicenseDataSerialized&)> check;
  };
  // Unwraps from_ymd at once, so a case with a bad expected date fails loudly rather than
  // comparing against an error.
  const auto date = [](int y, int m, int d) { return LicenseDate::from_ymd(y, m, d).value(); };
  // license_start takes spaces around each date part and a signed literal string. support_start
  // takes a leading space, although MessagesAndPositions shows it rejecting a trailing one. A
  // missing lid, an empty lid or one that is not a UUID all become fresh_id. Braced, urn and
  // hyphen-free UUIDs are normalised to lower-case hyphenated form.
  const Case cases[] = {
      {"lenient date with spaces", "license_start = \" 2024 - 1 - 5 \"\n",
       [&](const auto& r) { EXPECT_EQ(r.license_start, date(2024, 1, 5)); }},
      {"lenient date", "license_start = \"2024-01-15\"\n",
       [&](const auto& r) { EXPECT_EQ(r.license_start, date(2024, 1, 15)); }},
      {"literal string date", "license_start = '+10000-1-1'\n",
       [&](const auto& r) { EXPECT_EQ(r.license_start, date(10000, 1, 1)); }},
      {"strict date with leading space", "support_start = \" 2024-01-15\"\n",
       [&](const auto& r) { EXPECT_EQ(r.support_start, date(2024, 1, 15)); }},
      {"support_stop inf", "support_stop = inf\n",
       [&](const auto& r) { EXPECT_EQ(r.support_stop, LicenseDate::latest()); }},
      {"valid_thru +inf", "valid_thru = +inf\n",
       [&](const auto& r) { EXPECT_EQ(r.valid_thru, LicenseDate::latest()); }},
      {"valid_thru latest as text", "valid_thru = \"+262143-12-31\"\n",
       [&](const auto& r) { EXPECT_EQ(r.valid_thru, LicenseDate::latest()); }},
      {"no optional keys", "",
       [&](const auto& r) {
         EXPECT_FALSE(r.hid.has_value());
         EXPECT_FALSE(r.system_uuid.has_value());
         EXPECT_FALSE(r.support_start.has_value());
         EXPECT_FALSE(r.support_stop.has_value());
         EXPECT_EQ(r.lid, fresh_id);
       }},
      {"empty texts", "hid = \"\"\nsystem_uuid = ''\n",
       [&](const auto& r) {
         EXPECT_EQ(r.hid, "");
         EXPECT_EQ(r.system_uuid, "");
       }},
      {"text kept as written", "hid = \"\"\"\n  a\tb\"\"\"\n",
       [&](const auto& r) { EXPECT_EQ(r.hid, "  a\tb"); }},
      {"lid in braces", "lid = \"{7C9E6679-7425-40DE-944B-E07FC1F90AE7}\"\n",
       [&](const auto& r) { EXPECT_EQ(r.lid, "7c9e6679-7425-40de-944b-e07fc1f90ae7"); }},
      {"lid as urn", "lid = \"urn:uuid:7c9e6679-7425-40de-944b-e07fc1f90ae7\"\n",
       [&](const auto& r) { EXPECT_EQ(r.lid, "7c9e6679-7425-40de-944b-e07fc1f90ae7"); }},
      {"lid simple", "lid = \"7C9E6679742540DE944BE07FC1F90AE7\"\n",
       [&](const auto& r) { EXPECT_EQ(r.lid, "7c9e6679-7425-40de-944b-e07fc1f90ae7"); }},
      {"lid empty", "lid = \"\"\n", [&](const auto& r) { EXPECT_EQ(r.lid, fresh_id); }},
      {"lid not a uuid", "lid = \"license-1\"\n",
       [&](const auto& r) { EXPECT_EQ(r.lid, fresh_id); }},
      {"release limits", "major_release = 0\nminor_release = 4294967295\n",
       [&](const auto& r) {
         EXPECT_EQ(r.major_release, 0U);
         EXPECT_EQ(r.minor_release, 4294967295U);
       }},
      {"metric limits", "[metrics]\na = 0\nb = 4294967294\nc = 4294967295\nd = inf\ne = +inf\n",
       [&](const auto& r) {
         const names::NamedValues want = {{"a", 0},
                                          {"b", 4294967294U},
                                          {"c", 4294967295U},
                                          {"d", 4294967295U},
                                          {"e", 4294967295U}};
         EXPECT_EQ(r.metrics, want);
       }},
      {"empty metrics", "[metrics]\n", [&](const auto& r) { EXPECT_TRUE(r.metrics.empty()); }},
      {"metrics named like fields are metrics", "[metrics]\ncomment = 1\nhid = 2\n",
       [&](const auto& r) {
         const names::NamedValues want = {{"comment", 1}, {"hid", 2}};
         EXPECT_EQ(r.metrics, want);
         EXPECT_FALSE(r.hid.has_value());
       }},
      {"metrics by dotted keys", "metrics.a = 1\nmetrics.b = inf\n",
       [&](const auto& r) {
         const names::NamedValues want = {{"a", 1}, {"b", 4294967295U}};
         EXPECT_EQ(r.metrics, want);
       }},
      {"inline metrics with quoted names", "metrics = {\"\" = 1, \"a b\" = 2, \"\u0436\" = 3}\n",
       [&](const auto& r) {
         const names::NamedValues want = {{"", 1}, {"a b", 2}, {"\u0436", 3}};
         EXPECT_EQ(r.metrics, want);
       }},
  };
  // Builds each record from required_keys without the lines whose key the case writes itself, then
  // the case's lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's lines, after those required keys that the case does not give itself.
    const bool has_metrics = c.lines.find("metrics") != std::string_view::npos;
    std::string rest;
    std::size_t pos = 0;
    // Every line of required_keys ends in '\n', so end is always found and the loop stops exactly
    // at the end.
    while (pos < required_keys.size()) {
      const std::size_t end = required_keys.find('\n', pos) + 1;
      const std::string_view line = required_keys.substr(pos, end - pos);
      const std::string_view key = line.substr(0, line.find(' '));
      // Matching key plus " =" keeps, for example, license_start from being given twice. Giving a
      // key twice would fail as a duplicate key.
      if (c.lines.find(std::string(key) + " =") == std::string_view::npos) rest += line;
      pos = end;
    }
    std::string text = rest + std::string(c.lines);
    // Any mention of "metrics" in the case, as a table, a dotted key or an inline table, means the
    // case supplies its own metrics; otherwise an empty table is added because metrics is
    // required.
    if (!has_metrics) text += "metrics = {}\n";
    FixedSource random;
    const auto read = license::read_license_record(buffer(text), random);
    ASSERT_TRUE(read.has_value()) << base::to_string(read.error());
    c.check(*read);
  }
}

// Without a lid the reader must generate one, so a failing source turns an otherwise valid record
// into an error.
TEST(ReadLicenseRecord, FailingRandomSourceIsAnError) {
  FailingSource random;
  const std::string text = std::string(required_keys) + "metrics = {}\n";
  const auto read = license::read_license_record(buffer(text), random);
  ASSERT_FALSE(read.has_value());
  // The OS error number in the expected text is that of EAGAIN as raised by FailingSource.
  EXPECT_EQ(base::to_string(read.error()),
            "failed to generate a license id: Resource temporarily unavailable (os error 11)\n");
  // A readable lid needs no random bytes.
  const auto with_lid = license::read_license_record(
      buffer(text + "lid = \"7c9e6679-7425-40de-944b-e07fc1f90ae7\"\n"), random);
  // The same failing source is passed again, so success here proves the source was not called.
  EXPECT_TRUE(with_lid.has_value());
}

// Memory that runs out while the record is read, in the parse (a long metrics table,
// whose document outgrows the limit) or in the walk (a long text, which the parse borrows
// and the walk copies), is the one error without a position. Each read runs in a child
// whose address space may grow by 2 MiB; the text is had before.
TEST(ReadLicenseRecord, RunningOutOfMemoryIsAnErrorOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
  // The check below depends on an allocation failure being returned as an error, which cannot
  // happen when operator new aborts.
  GTEST_SKIP() << "the address sanitizer's operator new aborts instead of throwing";
#endif
  // Without an enforced limit the child would not run out of memory, and the expected outcome
  // could not occur.
  if (!test_support::memory_limit_holds()) {
    GTEST_SKIP() << "the address-space limit is not enforced here (as under qemu-user)";
  }
  struct Case {
    const char* name;
    std::string text;
  };
  std::string metrics = "[metrics]\n";
  // 300,000 short metric lines make a parsed document larger than the child's 2 MiB allowance.
  for (int i = 0; i < 300'000; ++i) metrics += "m" + std::to_string(i) + " = 1\n";
  // The second case's hid value is 4 MiB (4 << 20 bytes), twice the allowance, so copying it in
  // the walk must fail.
  const Case cases[] = {
      {"in the parse", std::string(required_keys) + metrics},
      {"in the walk", std::string(required_keys) + "metrics = {}\nhid = \"" +
                          std::string(std::size_t{4} << 20, 'h') + "\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is made before the limit is applied, so only the reader's own allocations count
    // against it.
    base::LargeBuffer text = buffer(c.text);
    // The lambda turns each outcome into a distinct string, so only an OutOfMemory error without a
    // position matches the expectation.
    const std::string outcome = test_support::run_with_memory_limit(std::size_t{2} << 20, [&] {
      FixedSource random;
      const auto read = license::read_license_record(std::move(text), random);
      if (read) return std::string("read");
      const license::TomlReadError& error = read.error();
      if (error.kind() != license::TomlReadError::Kind::OutOfMemory)
        return "another error: " + base::to_string(error);
      // A span on an out-of-memory error would mean a position was attached, which these cases
      // expect never to happen.
      if (error.span()) return std::string("has a position");
      return base::to_string(error);
    });
    // ENOMEM's rendering, with no "TOML parse error" header, is what separates this error from all
    // the others.
    EXPECT_EQ(outcome, "Cannot allocate memory (os error 12)\n");
    // Without the limit, both read.
    EXPECT_TRUE(license::read_license_record(buffer(c.text)));
  }
}

// The one-argument read_license_record uses the system random source, so two reads of the same
// lid-less record must produce different ids.
TEST(ReadLicenseRecord, SystemSourceGivesFreshIds) {
  const std::string text = std::string(required_keys) + "metrics = {}\n";
  const auto first = license::read_license_record(buffer(text));
  const auto second = license::read_license_record(buffer(text));
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(first->lid, second->lid);
  // 36 characters is the hyphenated UUID form of 32 hex digits and 4 hyphens.
  EXPECT_EQ(first->lid.size(), 36U);
  // Index 14 is the first digit of the third group, which holds the UUID version; 4 marks a random
  // UUID.
  EXPECT_EQ(first->lid[14], '4');
}

// Metrics are written in descending order, m100000 down to m1, so the sorted model list cannot
// match the text order by chance.
TEST(ReadLicenseRecord, ManyMetrics) {
  std::string text = std::string(required_keys) + "[metrics]\n";
  constexpr int count = 100000;
  // Each value equals its number, so a wrongly paired name and value would show up in the checks.
  for (int i = count; i > 0; --i)
    text += "m" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  FixedSource random;
  auto read = license::read_license_record(buffer(text), random);
  ASSERT_TRUE(read.has_value()) << base::to_string(read.error());
  ASSERT_EQ(read->metrics.size(), std::size_t{count});
  const license::LicenseData data = license::license_data_from_record(std::move(*read));
  const auto list = data.metrics();
  // Sorting compares names as text, so "M1" is followed by "M10", not "M2". "M99999" sorts last
  // because '9' is the highest leading digit.
  EXPECT_EQ(list[0], license::LicenseMetric("M1", 1));
  EXPECT_EQ(list[1], license::LicenseMetric("M10", 10));
  EXPECT_EQ(list[list.size() - 1], license::LicenseMetric("M99999", 99999));
}

// A million metric names cost no copies: names written as they read stay ranges of the
// text, which the list owns, and the model packs them at its front and upper-cases them
// there.
TEST(ReadLicenseRecord, MetricNamesStayInTheText) {
  const std::string text =
      std::string(required_keys) + "[metrics]\nusers = 1\n\"c\\u006Fres\" = 2\n";
  FixedSource random;
  auto read = license::read_license_record(buffer(text), random);
  ASSERT_TRUE(read.has_value()) << base::to_string(read.error());
  const std::string_view source = read->metrics.source();
  // The metrics list owns the whole record text, not just the metrics part.
  EXPECT_EQ(source, text);
  const names::NamedValues want = {{"users", 1}, {"cores", 2}};
  EXPECT_EQ(read->metrics, want);
  const char* users = source.data() + source.find("users");
  // The plain name points into the text itself rather than into a copy.
  EXPECT_EQ(read->metrics[0].name.data(), users);

  const license::LicenseData data = license::license_data_from_record(std::move(*read));
  const license::LicenseMetrics metrics = data.metrics();
  const std::vector<license::LicenseMetric> upper = {{"CORES", 2}, {"USERS", 1}};
  EXPECT_EQ(std::vector(metrics.begin(), metrics.end()), upper);
  // USERS, which lay past the required keys, now starts the text.
  EXPECT_EQ(metrics[1].name.data(), source.data());
}

// Every truncation and every single-byte change of a full record gives a record or an
// error that renders, never a crash.
TEST(ReadLicenseRecord, DamagedRecordsNeverCrash) {
  // Every prefix and every single-byte change of the full record is tried. The only requirement is
  // that a failure renders to non-empty text.
  const std::string text(full_record);
  FixedSource random;
  // n runs up to and including text.size(), so the empty text and the complete record are both
  // read.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const auto read = license::read_license_record(buffer(text.substr(0, n)), random);
    if (!read) {
      EXPECT_FALSE(base::to_string(read.error()).empty());
    }
  }
  // Each replacement is a byte that is structural in TOML, a NUL, or 0x80, which on its own is not
  // valid UTF-8.
  const char replacements[] = {'\0', '"', '[', ']', '=', '\n', '\\', '.', '{', '\x80'};
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (char c : replacements) {
      std::string damaged = text;
      // Exactly one byte differs from full_record in each attempt, so any crash points to a single
      // position and character.
      damaged[i] = c;
      const auto read = license::read_license_record(buffer(damaged), random);
      // A successful read of damaged text is allowed; only an empty error rendering fails the
      // test.
      if (!read) {
        EXPECT_FALSE(base::to_string(read.error()).empty());
      }
    }
  }
}

}  // namespace
