// The license summary: one localized line per license field.
#pragma once

#include "license/license_data.h"
#include "line_writer.h"

namespace cli {

// Writes the summary lines of `data` to `out`, each label looked up just before
// its line. Write failures are kept by `out` and reported by its flush().
void print_license_summary(const license::LicenseData& data, LineWriter& out);

}  // namespace cli
