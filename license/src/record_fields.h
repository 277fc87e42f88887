// The keys of a license record, in declaration order.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace license {

inline constexpr std::array<std::string_view, 18> record_field_names = {
    "hid",          "system_uuid",   "lid",           "license_start", "support_start",
    "support_stop", "user_name",     "user_code",     "product_name",  "product_code",
    "bargain_code", "major_release", "minor_release", "edition",       "license_type",
    "product_type", "valid_thru",    "metrics",
};

}  // namespace license
