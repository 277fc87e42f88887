// Proleptic Gregorian calendar: dates as year/month/day, leap years and day counts.
#pragma once

#include <cstdint>

namespace date {

// The years this library accepts; a day count of either end fits in 32 bits.
inline constexpr std::int32_t min_year = -262144;
inline constexpr std::int32_t max_year = 262143;

struct CivilDate {
  std::int32_t year = 1970;
  std::uint8_t month = 1;  // 1 to 12
  std::uint8_t day = 1;    // 1 to the length of the month

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

constexpr bool is_leap_year(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The number of days of `month` (1 to 12) in `year`; 0 for a month outside 1 to 12.
constexpr int days_in_month(std::int64_t year, std::int64_t month) {
  constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && is_leap_year(year)) return 29;
  return lengths[month - 1];
}

// True when the date exists and its year lies within min_year to max_year.
constexpr bool is_valid_date(std::int64_t year, std::int64_t month, std::int64_t day) {
  return year >= min_year && year <= max_year && day >= 1 && day <= days_in_month(year, month);
}

// Days since 1970-01-01 of a valid date (negative before it).
std::int32_t days_from_civil(CivilDate date);

// The date `days` after 1970-01-01; `days` must lie within the range of valid dates.
CivilDate civil_from_days(std::int32_t days);

}  // namespace date
