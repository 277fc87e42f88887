// The four date-time forms of TOML 1.0.0 (RFC 3339, with a space allowed for "T").
#include "char_class.h"
#include "parser.h"

namespace toml::detail {
namespace {

// Every fourth year is a leap year, except century years not divisible by 400. So 2024 and 2000
// are leap years, and 1900 is not.
bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be from 1 to 12, which parse_date_time checks before the call. For example,
// (2024, 2) gives 29 and (2023, 2) gives the table's 28.
int days_in_month(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return days[month - 1];
}

}  // namespace

// Fails at `at`, with `item` as the only expected item, when the text ends before `at` or holds
// another byte there.
Parser::Result<void> Parser::expect_char(std::size_t at, std::size_t end, char c, Expected item) {
  if (at >= end || text_[at] != c) return fail_at(Construct::DateTime, at, {item});
  return {};
}

// Reads exactly two digits; a missing or non-digit byte fails at that byte. Only the upper bound
// is checked: "24" with max 23 fails with `range` over both digits. Zero passes, so month and day
// reject it themselves.
Parser::Result<int> Parser::parse_two_digits(std::size_t at, std::size_t end, int max,
                                             Reason range) {
  for (std::size_t k = at; k < at + 2; ++k) {
    if (k >= end || !is_digit(text_[k])) return fail_at(Construct::DateTime, k, {Expected::Digit});
  }
  const int value = (text_[at] - '0') * 10 + (text_[at + 1] - '0');
  if (value > max) return fail(Construct::DateTime, {at, at + 2}, {}, range);
  return value;
}

// Reads HH:MM:SS at offsets 0, 2, 3, 5 and 6 from `at`, then an optional fraction. It returns the
// offset just past what it read, which callers compare with `end`.
Parser::Result<std::size_t> Parser::parse_time(std::size_t at, std::size_t end,
                                               DateTimeFields& fields) {
  auto hour = parse_two_digits(at, end, 23, Reason::HourRange);
  if (!hour) return Failure(std::move(hour).error());
  auto colon = expect_char(at + 2, end, ':', Expected::Colon);
  if (!colon) return Failure(std::move(colon).error());
  auto minute = parse_two_digits(at + 3, end, 59, Reason::MinuteRange);
  if (!minute) return Failure(std::move(minute).error());
  colon = expect_char(at + 5, end, ':', Expected::Colon);
  if (!colon) return Failure(std::move(colon).error());
  // 60 is a leap second, which RFC 3339 allows.
  auto second = parse_two_digits(at + 6, end, 60, Reason::SecondRange);
  if (!second) return Failure(std::move(second).error());
  fields.time = {*hour, *minute, *second, 0};
  std::size_t i = at + 8;
  if (i < end && text_[i] == '.') {
    ++i;
    if (i >= end || !is_digit(text_[i])) return fail_at(Construct::DateTime, i, {Expected::Digit});
    // Digits past nanoseconds are dropped, as TOML allows.
    std::uint32_t scale = 100'000'000;
    for (; i < end && is_digit(text_[i]); ++i) {
      // The scale falls tenfold per digit: ".25" gives 2*10^8 + 5*10^7 = 250000000 ns. From the
      // tenth digit on the scale is 0, so such digits add nothing.
      fields.time.nanosecond += static_cast<std::uint32_t>(text_[i] - '0') * scale;
      scale /= 10;
    }
  }
  return i;
}

Parser::Result<Value> Parser::parse_local_time(std::size_t begin, std::size_t end) {
  DateTimeFields fields;
  auto next = parse_time(begin, end, fields);
  if (!next) return Failure(std::move(next).error());
  // A local time must fill the whole value; a byte after it fails there with no expected item.
  if (*next != end) return fail_at(Construct::DateTime, *next, {});
  return Builder::date_time_value(ValueKind::LocalTime, fields, {begin, end});
}

// The fields sit at offsets from `begin`: the year at 0-3, the month at 5-6, the day at 8-9, the
// separator at 10 and the time from 11. How far the text goes picks the kind: LocalDate,
// LocalDateTime or OffsetDateTime.
Parser::Result<Value> Parser::parse_date_time(std::size_t begin, std::size_t end) {
  DateTimeFields fields;
  for (std::size_t k = begin; k < begin + 4; ++k) {
    if (!is_digit(text_[k])) return fail_at(Construct::DateTime, k, {Expected::Digit});
  }
  const int year = (text_[begin] - '0') * 1000 + (text_[begin + 1] - '0') * 100 +
                   (text_[begin + 2] - '0') * 10 + (text_[begin + 3] - '0');
  auto month = parse_two_digits(begin + 5, end, 12, Reason::MonthRange);
  if (!month) return Failure(std::move(month).error());
  if (*month == 0) return fail(Construct::DateTime, {begin + 5, begin + 7}, {}, Reason::MonthRange);
  auto hyphen = expect_char(begin + 7, end, '-', Expected::Hyphen);
  if (!hyphen) return Failure(std::move(hyphen).error());
  auto day = parse_two_digits(begin + 8, end, 31, Reason::DayRange);
  if (!day) return Failure(std::move(day).error());
  // The day is checked against its own month and year, so 2023-02-29 fails with DayRange and
  // 2024-02-29 passes.
  if (*day == 0 || *day > days_in_month(year, *month)) {
    return fail(Construct::DateTime, {begin + 8, begin + 10}, {}, Reason::DayRange);
  }
  fields.date = {year, *month, *day};
  std::size_t i = begin + 10;
  const base::Span span{begin, end};
  if (i == end) return Builder::date_time_value(ValueKind::LocalDate, fields, span);
  if (text_[i] != 'T' && text_[i] != 't' && text_[i] != ' ') {
    return fail_at(Construct::DateTime, i, {Expected::TimeSeparator});
  }
  auto time_end = parse_time(i + 1, end, fields);
  if (!time_end) return Failure(std::move(time_end).error());
  i = *time_end;
  if (i == end) return Builder::date_time_value(ValueKind::LocalDateTime, fields, span);
  if (text_[i] == 'Z' || text_[i] == 'z') {
    ++i;
  } else if (text_[i] == '+' || text_[i] == '-') {
    const int sign = text_[i] == '-' ? -1 : 1;
    auto hours = parse_two_digits(i + 1, end, 23, Reason::OffsetRange);
    if (!hours) return Failure(std::move(hours).error());
    auto colon = expect_char(i + 3, end, ':', Expected::Colon);
    if (!colon) return Failure(std::move(colon).error());
    auto minutes = parse_two_digits(i + 4, end, 59, Reason::OffsetRange);
    if (!minutes) return Failure(std::move(minutes).error());
    // "-05:30" gives sign -1 and -(5*60 + 30) = -330 minutes. `i` then skips the sign, two digits,
    // the colon and two more digits: six bytes.
    fields.offset_minutes = sign * (*hours * 60 + *minutes);
    i += 6;
  } else {
    return fail_at(Construct::DateTime, i, {Expected::Offset});
  }
  if (i != end) return fail_at(Construct::DateTime, i, {});
  return Builder::date_time_value(ValueKind::OffsetDateTime, fields, span);
}

}  // namespace toml::detail
