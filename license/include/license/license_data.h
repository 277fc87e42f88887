// LicenseData: the in-memory license built from its record, read through accessors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "license/license_date.h"
#include "license/license_metric.h"
#include "license/record.h"

namespace license {

class LicenseData {
 public:
  // Text views point into this object and live as long as it does.
  std::string_view lid() const { return lid_; }
  std::string_view hid() const { return hid_ ? std::string_view(*hid_) : std::string_view(); }
  std::string_view system_uuid() const {
    return system_uuid_ ? std::string_view(*system_uuid_) : std::string_view();
  }
  LicenseDate license_start() const { return license_start_; }
  std::optional<LicenseDate> support_start() const { return support_start_; }
  std::optional<LicenseDate> support_stop() const { return support_stop_; }
  std::string_view user_name() const { return user_name_; }
  std::string_view user_code() const { return user_code_; }
  std::string_view product_name() const { return product_name_; }
  std::string_view product_code() const { return product_code_; }
  std::string_view bargain_code() const { return bargain_code_; }
  std::uint32_t major_release() const { return major_release_; }
  std::uint32_t minor_release() const { return minor_release_; }
  std::string_view edition() const { return edition_; }
  std::string_view license_type() const { return license_type_; }
  // A new list of (name, limit), ascending by name compared as unsigned bytes.
  std::vector<std::pair<std::string_view, std::uint32_t>> metrics() const;
  std::string_view product_type() const { return product_type_; }
  LicenseDate valid_thru() const { return valid_thru_; }

  const MetricList& metric_list() const { return metrics_; }

 private:
  friend LicenseData license_data_from_record(LicenseDataSerialized&& record);
  LicenseData() = default;

  std::optional<std::string> hid_;
  std::optional<std::string> system_uuid_;
  std::string lid_;
  LicenseDate license_start_;
  std::optional<LicenseDate> support_start_;
  std::optional<LicenseDate> support_stop_;
  std::string user_name_;
  std::string user_code_;
  std::string product_name_;
  std::string product_code_;
  std::string bargain_code_;
  std::uint32_t major_release_ = 0;
  std::uint32_t minor_release_ = 0;
  std::string edition_;
  std::string license_type_;
  std::string product_type_;
  LicenseDate valid_thru_;
  MetricList metrics_;
};

// Takes the record over: hid, system_uuid, product_code, edition, product_type and the
// metric names become ASCII upper case in place, the metrics are sorted by name, and
// every other text is moved. Never fails.
LicenseData license_data_from_record(LicenseDataSerialized&& record);

}  // namespace license
