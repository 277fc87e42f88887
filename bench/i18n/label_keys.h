// The messages one run of the tool looks up: the error label and the summary labels.
#pragma once

#include <array>
#include <string_view>

namespace bench {

// The count 18 must equal the number of names: one name too many fails to compile, but one too few
// leaves an empty string_view as the last element, which the benchmark and startup would look up
// like any other key. startup.cpp writes the messages in this order, one per line, and
// register_and_look_up_all looks each key up once per iteration, so a key added here is added to
// both measurements.
inline constexpr std::array<std::string_view, 18> label_keys = {"unexpected_error",
                                                                "license_id_field",
                                                                "hardware_id_field",
                                                                "system_uuid_field",
                                                                "license_start_field",
                                                                "support_start_field",
                                                                "support_stop_field",
                                                                "user_name_field",
                                                                "user_code_field",
                                                                "product_name_field",
                                                                "product_code_field",
                                                                "bargain_code_field",
                                                                "major_release_field",
                                                                "edition_field",
                                                                "license_type_field",
                                                                "license_metrics_list_field",
                                                                "license_product_type_field",
                                                                "valid_thru_field"};

}  // namespace bench
