/*
 * Reads single TOML values of a license record into typed results. Each failure becomes a
 * TomlReadError positioned at the value's span within `text_`. `describe_value` turns a document
 * value into the ValueDescription that messages name. Each rule checks the value's kind first. A
 * wrong kind gives an invalid-type error, or a no-matching-variant error in `license_id` and
 * `strict_date`. A right kind with unusable content gives an invalid value, invalid date or
 * invalid digital value.
 */
#include "value_rules.h"

#include <cmath>
#include <limits>
#include <optional>

#include "date/date_reader.h"

namespace license {
namespace {

using Failure = base::Unexpected<TomlReadError>;

// Held as int64, so the comparison with an int64 value needs no sign conversion.
constexpr std::int64_t max_u32 = std::numeric_limits<std::uint32_t>::max();

bool is_u32(std::int64_t n) { return n >= 0 && n <= max_u32; }

// Rejects -inf, and NaN too, since `std::isinf` is false for NaN.
bool is_positive_infinity(double d) { return std::isinf(d) && d > 0; }

}  // namespace

// Scalars keep their value for the message. Arrays become "sequence", and tables and date-time
// literals become "map".
ValueDescription describe_value(const toml::Value& value) {
  switch (value.kind()) {
    case toml::ValueKind::String:
      return ValueDescription::string(std::string(value.as_string()));
    case toml::ValueKind::Integer:
      return ValueDescription::integer(value.as_integer());
    case toml::ValueKind::Float:
      return ValueDescription::floating(value.as_float());
    case toml::ValueKind::Boolean:
      return ValueDescription::boolean(value.as_boolean());
    case toml::ValueKind::Array:
    case toml::ValueKind::ArrayOfTables:
      return ValueDescription::sequence();
    case toml::ValueKind::OffsetDateTime:
    case toml::ValueKind::LocalDateTime:
    case toml::ValueKind::LocalDate:
    case toml::ValueKind::LocalTime:
    case toml::ValueKind::InlineTable:
    case toml::ValueKind::Table:
      // A date-time literal is a map of its own inside a TOML document model.
      return ValueDescription::map();
  }
  return ValueDescription::map();
}

// Builds an invalid-type error naming the found value and `expected`, at the value's own span.
TomlReadError ValueRules::wrong_kind(const toml::Value& value, std::string_view expected) const {
  return TomlReadError::invalid_type(describe_value(value), expected, value.span(), text_);
}

base::Result<std::string, TomlReadError> ValueRules::text(const toml::Value& value) const {
  if (value.kind() != toml::ValueKind::String) return Failure(wrong_kind(value, "a string"));
  return std::string(value.as_string());
}

// A value that is not an integer is an invalid type. An integer outside 0..4294967295 is an
// invalid value; for example, -1 renders "invalid value: integer `-1`, expected u32".
base::Result<std::uint32_t, TomlReadError> ValueRules::release_number(
    const toml::Value& value) const {
  if (value.kind() != toml::ValueKind::Integer) return Failure(wrong_kind(value, "u32"));
  const std::int64_t n = value.as_integer();
  if (!is_u32(n)) {
    return Failure(
        TomlReadError::invalid_value(ValueDescription::integer(n), "u32", value.span(), text_));
  }
  return static_cast<std::uint32_t>(n);
}

// A non-string gives no-matching-variant, not invalid-type. A string's outcome, including no UUID
// at all, is whatever `uuid::parse_uuid` returns.
base::Result<std::optional<uuid::Uuid>, TomlReadError> ValueRules::license_id(
    const toml::Value& value) const {
  if (value.kind() != toml::ValueKind::String) {
    return Failure(TomlReadError::no_matching_variant(value.span(), text_));
  }
  return uuid::parse_uuid(value.as_string());
}

base::Result<LicenseDate, TomlReadError> ValueRules::lenient_date(const toml::Value& value) const {
  if (value.kind() != toml::ValueKind::String) {
    return Failure(wrong_kind(value, "a formatted date string"));
  }
  auto read = date::read_date_lenient(value.as_string());
  // Keeps the date reader's own error, so its message (for example "trailing input") is shown at
  // the string's span.
  if (!read) return Failure(TomlReadError::date_text(read.error(), value.span(), text_));
  return LicenseDate::from_civil(*read);
}

// A string that the strict reader rejects gives an invalid date, and the reader's own error is
// dropped. A float gives the latest date only when `unlimited_allowed` is set and the value is
// +inf; otherwise it is an invalid date. An integer always gives an invalid date. Every other kind
// gives no-matching-variant.
base::Result<LicenseDate, TomlReadError> ValueRules::strict_date(const toml::Value& value,
                                                                 bool unlimited_allowed) const {
  switch (value.kind()) {
    case toml::ValueKind::String:
      if (auto read = date::read_date_strict(value.as_string())) {
        return LicenseDate::from_civil(*read);
      }
      break;
    case toml::ValueKind::Float:
      if (unlimited_allowed && is_positive_infinity(value.as_float())) {
        return LicenseDate::latest();
      }
      break;
    case toml::ValueKind::Integer:
      // Taken as a float, an integer is never +inf.
      break;
    default:
      return Failure(TomlReadError::no_matching_variant(value.span(), text_));
  }
  return Failure(TomlReadError::invalid_date(value.span(), text_));
}

// A limit must be an integer in 0..4294967295 or the float +inf, which is stored as
// `unlimited_metric_limit`. Any other number gives an invalid digital value, and any other kind an
// invalid type, both at the limit's span. The first bad entry stops the walk, and entries appended
// before it stay in `list`.
base::Result<void, TomlReadError> ValueRules::metrics(const toml::Value& value,
                                                      names::NamedValues& list) const {
  if (value.kind() != toml::ValueKind::Table && value.kind() != toml::ValueKind::InlineTable) {
    return Failure(wrong_kind(value, "a map"));
  }
  const toml::Table& table = value.as_table();
  // Entries are appended after those already in `list`, so room is reserved for both.
  list.reserve(list.size() + table.size());
  // Each limit is read here, with no result for each value that would hold room for an
  // error: the walk of metrics-1e5 takes 10.9 M instead of 12.9 M instructions (callgrind,
  // bench/license read_record).
  for (const toml::Entry& entry : table) {
    const toml::Value& limit = entry.value();
    switch (limit.kind()) {
      case toml::ValueKind::Integer:
        if (!is_u32(limit.as_integer())) break;
        list.push_back(entry.key(), static_cast<std::uint32_t>(limit.as_integer()));
        continue;
      case toml::ValueKind::Float:
        if (!is_positive_infinity(limit.as_float())) break;
        list.push_back(entry.key(), unlimited_metric_limit);
        continue;
      default:
        return Failure(wrong_kind(limit, "any u32 or inf"));
    }
    // Reached only through the `break` of an out-of-range integer or a float other than +inf.
    return Failure(TomlReadError::invalid_digital_value(limit.span(), text_));
  }
  return {};
}

}  // namespace license
