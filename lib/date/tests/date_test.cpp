/*
 * Tests the calendar helpers and both date readers with case tables. days_in_month and
 * is_valid_date are checked against the leap-year rules and the range edges. The day count is
 * checked against known values and by a day-by-day walk across several eras. Each reader is
 * checked against an expected date or the rendered text of its error. SCOPED_TRACE tags every row
 * so that a failure names its case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "base/text_sink.h"
#include "date/civil.h"
#include "date/date_reader.h"

namespace date {
// Readable failures in gtest output.
void PrintTo(const CivilDate& d, std::ostream* os) {
  *os << d.year << '-' << int{d.month} << '-' << int{d.day};
}
}  // namespace date

namespace {

TEST(DaysInMonth, LeapYearsOfTheProlepticCalendar) {
  struct Case {
    std::int64_t year, month;
    int want;
  };
  // The cases cover the century rules on both sides of year 0: 2000 and -400 are leap years as
  // multiples of 400, 1900 and -100 are not, and 0 and -4 are leap years. Months 0 and 13 give 0
  // days.
  const Case cases[] = {
      {2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29},    {1900, 2, 28},
      {0, 2, 29},    {-4, 2, 29},   {-1, 2, 28},      {-100, 2, 28},
      {-400, 2, 29}, {2023, 1, 31}, {2023, 4, 30},    {2023, 12, 31},
      {2023, 0, 0},  {2023, 13, 0}, {262143, 12, 31}, {-262144, 2, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    EXPECT_EQ(date::days_in_month(c.year, c.month), c.want);
  }
}

TEST(IsValidDate, RangeAndDaysOfTheMonth) {
  struct Case {
    std::int64_t year, month, day;
    bool want;
  };
  // The outermost valid years are 262143 and -262144; one year past either end fails whatever the
  // month and day.
  const Case cases[] = {
      {2024, 2, 29, true},      {2023, 2, 29, false},  {2024, 4, 31, false},
      {2024, 1, 0, false},      {2024, 1, 31, true},   {2024, 1, 32, false},
      {262143, 12, 31, true},   {262144, 1, 1, false}, {-262144, 1, 1, true},
      {-262145, 12, 31, false}, {2024, 0, 1, false},   {2024, 13, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    EXPECT_EQ(date::is_valid_date(c.year, c.month, c.day), c.want);
  }
}

TEST(DayCount, KnownDaysAndRoundTrips) {
  struct Case {
    date::CivilDate date;
    std::int32_t days;
  };
  // Day 0 is 1970-01-01, so 1969-12-31 is -1 and 0000-01-01 is -719528; each row is checked in
  // both directions.
  const Case cases[] = {
      {{1970, 1, 1}, 0},
      {{1969, 12, 31}, -1},
      {{2000, 3, 1}, 11017},
      {{2024, 2, 29}, 19782},
      {{0, 1, 1}, -719528},
      {{262143, 12, 31}, 95026601},
      {{-262144, 1, 1}, -96465658},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(date::days_from_civil(c.date), c.days);
    EXPECT_EQ(date::civil_from_days(c.days), c.date);
  }
  // Consecutive days across several 400-year eras either side of year 0.
  date::CivilDate previous = date::civil_from_days(date::days_from_civil({-1201, 12, 31}));
  for (std::int32_t d = date::days_from_civil({-1200, 1, 1});
       d <= date::days_from_civil({1200, 12, 31}); ++d) {
    const date::CivilDate current = date::civil_from_days(d);
    ASSERT_TRUE(date::is_valid_date(current.year, current.month, current.day)) << d;
    ASSERT_EQ(date::days_from_civil(current), d);
    // Each day must follow the one before it: either the same month with the day one higher, or
    // day 1 right after a day that was the last of its month. A skipped or repeated day fails the
    // assertion.
    const bool next_day = current.day == previous.day + 1 && current.month == previous.month;
    const bool next_month =
        current.day == 1 && previous.day == date::days_in_month(previous.year, previous.month);
    ASSERT_TRUE(next_day || next_month) << d;
    previous = current;
  }
}

struct ReadCase {
  std::string_view name, text;
  date::CivilDate want_date;
  std::string_view want_error;  // empty when the text reads
};

void check_reads(const ReadCase& c, const base::Result<date::CivilDate, date::DateReadError>& got) {
  SCOPED_TRACE(c.name);
  // An empty want_error means the text must read; if it does not, the rendered error is printed to
  // show why.
  if (c.want_error.empty()) {
    ASSERT_TRUE(got.has_value()) << base::to_string(got.error());
    EXPECT_EQ(*got, c.want_date);
  } else {
    ASSERT_FALSE(got.has_value());
    // Errors are compared by their rendered text, so these tests also fix the exact wording that
    // DateReadError::render writes.
    EXPECT_EQ(base::to_string(got.error()), c.want_error);
  }
}

// These texts must match the messages in date_read_error.cpp character for character.
constexpr std::string_view invalid = "input contains invalid characters";
constexpr std::string_view premature = "premature end of input";
constexpr std::string_view trailing = "trailing input";
constexpr std::string_view out_of_range = "input is out of range";

TEST(ReadDateLenient, DatesAndMessages) {
  // The first problem in scan order decides the error. "2024-01-123" reads day 12 and then finds
  // trailing input. "12024-01-15" fails at the fifth unsigned year digit as an invalid character.
  const ReadCase cases[] = {
      {"plain", "2024-01-15", {2024, 1, 15}, ""},
      {"spaces everywhere", " 2024 - 1 - 5 ", {2024, 1, 5}, ""},
      {"tabs and line ends", "\t2024\n-\r01-\v15\f", {2024, 1, 15}, ""},
      {"unicode white space", "\u00A02024\u2003-\u300001-15\u2029", {2024, 1, 15}, ""},
      {"one-digit year", "5-06-07", {5, 6, 7}, ""},
      {"four-digit year with zeros", "0000-01-01", {0, 1, 1}, ""},
      {"plus sign", "+2024-01-15", {2024, 1, 15}, ""},
      {"minus sign", "-0044-03-15", {-44, 3, 15}, ""},
      {"long signed year", "+0000000002024-01-15", {2024, 1, 15}, ""},
      {"latest", "+262143-12-31", {262143, 12, 31}, ""},
      {"earliest", "-262144-01-01", {-262144, 1, 1}, ""},
      {"leap day", "2024-02-29", {2024, 2, 29}, ""},
      {"empty", "", {}, premature},
      {"only white space", "   ", {}, premature},
      {"year only", "2024", {}, premature},
      {"year and hyphen", "2024-", {}, premature},
      {"no day", "2024-01", {}, premature},
      {"no day after hyphen", "2024-01- ", {}, premature},
      {"sign alone", "+", {}, premature},
      {"slashes", "2024/01/15", {}, invalid},
      {"fifth digit of unsigned year", "12024-01-15", {}, invalid},
      {"letter year", "x-01-01", {}, invalid},
      {"sign then letter", "+x-01-01", {}, invalid},
      {"three-digit month", "2024-123-01", {}, invalid},
      {"empty month", "2024--01", {}, invalid},
      {"no-break space is not a digit", "2024-\u00A0x-01", {}, invalid},
      {"time follows", "2024-01-15T00:00:00", {}, trailing},
      {"three-digit day", "2024-01-123", {}, trailing},
      {"text after space", "2024-01-15 x", {}, trailing},
      {"30 February", "2024-02-30", {}, out_of_range},
      {"29 February of a common year", "2023-02-29", {}, out_of_range},
      {"31 April", "2024-04-31", {}, out_of_range},
      {"month 0", "2024-00-10", {}, out_of_range},
      {"month 13", "2024-13-10", {}, out_of_range},
      {"day 0", "2024-01-00", {}, out_of_range},
      {"day 32", "2024-01-32", {}, out_of_range},
      {"year after the latest", "+262144-01-01", {}, out_of_range},
      {"year before the earliest", "-262145-12-31", {}, out_of_range},
      {"huge year", "+99999999999999999999999999-01-01", {}, out_of_range},
      {"syntax is judged before range", "2024-13-01x", {}, trailing},
  };
  for (const ReadCase& c : cases) check_reads(c, date::read_date_lenient(c.text));
}

TEST(ReadDateStrict, WhiteSpaceOnlyInFrontOfNumbers) {
  // These cases differ from the lenient ones only in where white space falls: after the day it is
  // trailing input, and before a hyphen it is an invalid character.
  const ReadCase cases[] = {
      {"plain", "2024-01-15", {2024, 1, 15}, ""},
      {"space before each number", " 2024- 01-\t15", {2024, 1, 15}, ""},
      {"signed year", "-0001-12-31", {-1, 12, 31}, ""},
      {"space after the day", "2024-01-15 ", {}, trailing},
      {"space before a hyphen", "2024 -01-15", {}, invalid},
      {"space before the second hyphen", "2024-01 -15", {}, invalid},
      {"empty", "", {}, premature},
      {"30 February", "2024-02-30", {}, out_of_range},
  };
  for (const ReadCase& c : cases) check_reads(c, date::read_date_strict(c.text));
}

}  // namespace
