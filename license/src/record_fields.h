// The fields of a license record: one table gives each field's key and whether it may be
// left out, in the order in which keys are listed and missing ones reported.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace license {

// One per key; its value is the position of its row in record_fields.
enum class Field : std::size_t {
  Hid,
  SystemUuid,
  Lid,
  LicenseStart,
  SupportStart,
  SupportStop,
  UserName,
  UserCode,
  ProductName,
  ProductCode,
  BargainCode,
  MajorRelease,
  MinorRelease,
  Edition,
  LicenseType,
  ProductType,
  ValidThru,
  Metrics,
  Last = Metrics,  // the last field above
};

struct RecordField {
  Field field;
  std::string_view key;
  bool optional;  // may be left out of the text
};

inline constexpr auto record_fields = std::to_array<RecordField>({
    {Field::Hid, "hid", true},
    {Field::SystemUuid, "system_uuid", true},
    {Field::Lid, "lid", true},
    {Field::LicenseStart, "license_start", false},
    {Field::SupportStart, "support_start", true},
    {Field::SupportStop, "support_stop", true},
    {Field::UserName, "user_name", false},
    {Field::UserCode, "user_code", false},
    {Field::ProductName, "product_name", false},
    {Field::ProductCode, "product_code", false},
    {Field::BargainCode, "bargain_code", false},
    {Field::MajorRelease, "major_release", false},
    {Field::MinorRelease, "minor_release", false},
    {Field::Edition, "edition", false},
    {Field::LicenseType, "license_type", false},
    {Field::ProductType, "product_type", false},
    {Field::ValidThru, "valid_thru", false},
    {Field::Metrics, "metrics", false},
});

// Every field has one row, at the position of its enumerator, so a Field indexes the table.
static_assert(record_fields.size() == static_cast<std::size_t>(Field::Last) + 1);
static_assert([] {
  for (std::size_t i = 0; i < record_fields.size(); ++i) {
    if (record_fields[i].field != static_cast<Field>(i)) return false;
  }
  return true;
}());

}  // namespace license
