// LicenseData: the in-memory license built from its record, read through accessors.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "license/license_date.h"
#include "license/license_metric.h"
#include "license/record.h"

namespace license {

// The record after normalization: the texts the model upper-cases are upper case and the
// metrics are sorted by name.
class LicenseData {
 public:
  // Text views point into this object and live as long as it does.
  std::string_view lid() const { return record_.lid; }
  std::string_view hid() const { return optional_text(record_.hid); }
  std::string_view system_uuid() const { return optional_text(record_.system_uuid); }
  LicenseDate license_start() const { return record_.license_start; }
  std::optional<LicenseDate> support_start() const { return record_.support_start; }
  std::optional<LicenseDate> support_stop() const { return record_.support_stop; }
  std::string_view user_name() const { return record_.user_name; }
  std::string_view user_code() const { return record_.user_code; }
  std::string_view product_name() const { return record_.product_name; }
  std::string_view product_code() const { return record_.product_code; }
  std::string_view bargain_code() const { return record_.bargain_code; }
  std::uint32_t major_release() const { return record_.major_release; }
  std::uint32_t minor_release() const { return record_.minor_release; }
  std::string_view edition() const { return record_.edition; }
  std::string_view license_type() const { return record_.license_type; }
  // The metrics, ascending by name compared as unsigned bytes; the range and its names
  // live as long as this object.
  LicenseMetrics metrics() const { return LicenseMetrics(record_.metrics); }
  std::string_view product_type() const { return record_.product_type; }
  LicenseDate valid_thru() const { return record_.valid_thru; }

 private:
  friend LicenseData license_data_from_record(LicenseDataSerialized&& record);
  explicit LicenseData(LicenseDataSerialized&& record) : record_(std::move(record)) {}

  static std::string_view optional_text(const std::optional<std::string>& text) {
    return text ? std::string_view(*text) : std::string_view();
  }

  LicenseDataSerialized record_;
};

// Takes the record over: hid, system_uuid, product_code, edition, product_type and the
// metric names become ASCII upper case in place, the metrics are sorted by name, and
// nothing is copied. Never fails.
LicenseData license_data_from_record(LicenseDataSerialized&& record);

}  // namespace license
