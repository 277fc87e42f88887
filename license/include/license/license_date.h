// LicenseDate: a license's calendar date, from 1 January -262144 to the unlimited date.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "date/civil.h"

namespace license {

class LicenseDate {
 public:
  // The earliest date, 1 January -262144.
  LicenseDate() = default;

  static LicenseDate earliest() { return LicenseDate(); }
  // 31 December 262143, which stands for "no end".
  static LicenseDate latest();
  // The date, or nullopt when it does not exist or lies outside the range.
  static std::optional<LicenseDate> from_ymd(std::int64_t year, std::int64_t month,
                                             std::int64_t day);
  // `date` must be valid (date::is_valid_date).
  static LicenseDate from_civil(date::CivilDate date);

  date::CivilDate civil() const { return date::civil_from_days(days_); }
  bool is_unlimited() const { return *this == latest(); }

  friend auto operator<=>(const LicenseDate&, const LicenseDate&) = default;

 private:
  explicit LicenseDate(std::int32_t days) : days_(days) {}

  // Days since 1970-01-01.
  std::int32_t days_ = date::days_from_civil({date::min_year, 1, 1});
};

// "UNLIMITED" for the latest date, the empty text for the earliest, otherwise
// DD-MM-YYYY; a year outside 0 to 9999 is written with its sign and at least four digits.
std::string format_license_date(LicenseDate date);

}  // namespace license
