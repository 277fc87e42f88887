#include "license/license_date.h"

#include <cstdio>

namespace license {

LicenseDate LicenseDate::latest() {
  return LicenseDate(date::days_from_civil({date::max_year, 12, 31}));
}

std::optional<LicenseDate> LicenseDate::from_ymd(std::int64_t year, std::int64_t month,
                                                 std::int64_t day) {
  if (!date::is_valid_date(year, month, day)) return std::nullopt;
  return from_civil({static_cast<std::int32_t>(year), static_cast<std::uint8_t>(month),
                     static_cast<std::uint8_t>(day)});
}

LicenseDate LicenseDate::from_civil(date::CivilDate date) {
  return LicenseDate(date::days_from_civil(date));
}

std::string format_license_date(LicenseDate date) {
  if (date == LicenseDate::latest()) return "UNLIMITED";
  if (date == LicenseDate::earliest()) return std::string();
  const date::CivilDate civil = date.civil();
  const bool plain_year = civil.year >= 0 && civil.year <= 9999;
  // Day and month take two characters each, the year at most seven ("-262144").
  char text[16];
  const int length =
      std::snprintf(text, sizeof text, plain_year ? "%02d-%02d-%04d" : "%02d-%02d-%+05d",
                    int{civil.day}, int{civil.month}, int{civil.year});
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace license
