// What the tool does with the catalogue in one run: register both resources and look up
// every label, writing them to standard output.
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

#include "i18n/localization.h"
#include "resources/builtin.h"

int main() {
  constexpr std::array<std::string_view, 18> keys = {"unexpected_error",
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
  if (i18n::register_resource("en", resources::english)) {
    (void)i18n::register_resource("ru", resources::russian);
  }
  std::string out;
  for (std::string_view key : keys) out += i18n::lookup_message(key) + "\n";
  return write(1, out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1;
}
