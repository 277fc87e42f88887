// The license record as stored in license.toml, and reading it from the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_memory.h"
#include "base/result.h"
#include "license/license_date.h"
#include "license/license_metric.h"
#include "license/toml_read_error.h"
#include "names/named_values.h"
#include "uuid/random_source.h"

namespace license {

struct LicenseDataSerialized {
  std::optional<std::string> hid;
  std::optional<std::string> system_uuid;
  std::string lid;  // canonical lower-case UUID text
  LicenseDate license_start;
  std::optional<LicenseDate> support_start;
  std::optional<LicenseDate> support_stop;
  std::string user_name;
  std::string user_code;
  std::string product_name;
  std::string product_code;
  std::string bargain_code;
  std::uint32_t major_release = 0;
  std::uint32_t minor_release = 0;
  std::string edition;
  std::string license_type;
  std::string product_type;
  LicenseDate valid_thru;
  // Metric names (the TOML keys as read) with their limits, in the order of the text.
  names::NamedValues metrics;
};

// Reads the complete text of license.toml, which the record's metric list takes over.
// A missing or unreadable `lid` gets a fresh version-4 id from the system's random
// source; if that source fails, the error says so. Memory running out while the text is
// parsed or walked gives the out-of-memory error.
base::Result<LicenseDataSerialized, TomlReadError> read_license_record(
    base::LargeBuffer entry_text);

// As above, drawing fresh ids from `random`.
base::Result<LicenseDataSerialized, TomlReadError> read_license_record(base::LargeBuffer entry_text,
                                                                       uuid::RandomSource& random);

}  // namespace license
