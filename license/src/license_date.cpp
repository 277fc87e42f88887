#include "license/license_date.h"

#include <cstdint>

namespace license {
namespace {

// Decimal digits of `value`, zero-padded to `width`. A hand-written loop: the
// printf family would be the largest code of a whole run.
void append_padded(std::string& text, std::uint32_t value, std::size_t width) {
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (count < width) text.append(width - count, '0');
  while (count != 0) text += digits[--count];
}

}  // namespace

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
  // "DD-MM-YYYY"; a year outside 0 to 9999 has a sign and at least four digits.
  std::string text;
  append_padded(text, civil.day, 2);
  text += '-';
  append_padded(text, civil.month, 2);
  text += '-';
  if (civil.year < 0 || civil.year > 9999) text += civil.year < 0 ? '-' : '+';
  const auto magnitude = static_cast<std::uint32_t>(civil.year < 0 ? -civil.year : civil.year);
  append_padded(text, magnitude, 4);
  return text;
}

}  // namespace license
