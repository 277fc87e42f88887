#include "license/license_data.h"

#include "ascii_case.h"

namespace license {

std::vector<std::pair<std::string_view, std::uint32_t>> LicenseData::metrics() const {
  std::vector<std::pair<std::string_view, std::uint32_t>> list;
  list.reserve(metrics_.size());
  for (const LicenseMetric m : metrics_) list.emplace_back(m.name, m.limit);
  return list;
}

LicenseData license_data_from_record(LicenseDataSerialized&& record) {
  LicenseData data;
  if (record.hid) to_ascii_upper(*record.hid);
  if (record.system_uuid) to_ascii_upper(*record.system_uuid);
  to_ascii_upper(record.product_code);
  to_ascii_upper(record.edition);
  to_ascii_upper(record.product_type);
  data.hid_ = std::move(record.hid);
  data.system_uuid_ = std::move(record.system_uuid);
  data.lid_ = std::move(record.lid);
  data.license_start_ = record.license_start;
  data.support_start_ = record.support_start;
  data.support_stop_ = record.support_stop;
  data.user_name_ = std::move(record.user_name);
  data.user_code_ = std::move(record.user_code);
  data.product_name_ = std::move(record.product_name);
  data.product_code_ = std::move(record.product_code);
  data.bargain_code_ = std::move(record.bargain_code);
  data.major_release_ = record.major_release;
  data.minor_release_ = record.minor_release;
  data.edition_ = std::move(record.edition);
  data.license_type_ = std::move(record.license_type);
  data.product_type_ = std::move(record.product_type);
  data.valid_thru_ = record.valid_thru;

  record.metrics.to_ascii_upper();
  record.metrics.sort_by_name();
  data.metrics_ = std::move(record.metrics);
  return data;
}

}  // namespace license
