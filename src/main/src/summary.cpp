/*
 * Prints a license record as lines of "label: value" through a LineWriter, each label a localized
 * message looked up by key. Two helpers cover plain and date fields. The printer calls them in a
 * fixed order, prints the support dates only as a pair, and lists each metric on its own
 * tab-indented line under a heading.
 */
#include "summary.h"

#include <string>
#include <string_view>

#include "i18n/localization.h"
#include "license/license_date.h"
#include "license/license_metric.h"

namespace cli {
namespace {

// The key is used only to look up the label and is never printed itself.
void field(LineWriter& out, std::string_view key, std::string_view value) {
  const std::string label = i18n::lookup_message(key);
  out.line(label, ": ", value);
}

void date_field(LineWriter& out, std::string_view key, license::LicenseDate date) {
  field(out, key, license::format_license_date(date));
}

}  // namespace

void print_license_summary(const license::LicenseData& data, LineWriter& out) {
  field(out, "license_id_field", data.lid());
  field(out, "hardware_id_field", data.hid());
  field(out, "system_uuid_field", data.system_uuid());
  date_field(out, "license_start_field", data.license_start());
  const auto support_start = data.support_start();
  const auto support_stop = data.support_stop();
  // If either end of the support period is missing, both support lines are left out.
  if (support_start && support_stop) {
    date_field(out, "support_start_field", *support_start);
    date_field(out, "support_stop_field", *support_stop);
  }
  field(out, "user_name_field", data.user_name());
  field(out, "user_code_field", data.user_code());
  field(out, "product_name_field", data.product_name());
  field(out, "product_code_field", data.product_code());
  field(out, "bargain_code_field", data.bargain_code());
  {
    const std::string label = i18n::lookup_message("major_release_field");
    // Major and minor release share one line joined by a dot, e.g. 3 and 0 print as "3.0".
    out.line(label, ": ", data.major_release(), ".", data.minor_release());
  }
  field(out, "edition_field", data.edition());
  field(out, "license_type_field", data.license_type());
  out.line(i18n::lookup_message("license_metrics_list_field"));
  for (const license::LicenseMetric metric : data.metrics()) {
    // A limit equal to the unlimited sentinel prints as UNLIMITED instead of its number, and
    // metric names are printed unlocalized.
    if (metric.limit == license::unlimited_metric_limit) {
      out.line("\t", metric.name, ": ", "UNLIMITED");
    } else {
      out.line("\t", metric.name, ": ", metric.limit);
    }
  }
  field(out, "license_product_type_field", data.product_type());
  date_field(out, "valid_thru_field", data.valid_thru());
}

}  // namespace cli
