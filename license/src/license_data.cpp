#include "license/license_data.h"

#include "base/ascii.h"

namespace license {

LicenseData license_data_from_record(LicenseDataSerialized&& record) {
  if (record.hid) base::to_ascii_upper(*record.hid);
  if (record.system_uuid) base::to_ascii_upper(*record.system_uuid);
  base::to_ascii_upper(record.product_code);
  base::to_ascii_upper(record.edition);
  base::to_ascii_upper(record.product_type);
  // The record's text is no longer needed beside the names.
  record.metrics.pack_names();
  record.metrics.to_ascii_upper();
  record.metrics.sort_by_name();
  return LicenseData(std::move(record));
}

}  // namespace license
