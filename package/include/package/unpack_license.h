// unpack_license: a license package file in, the license it holds out.
#pragma once

#include <string_view>

#include "base/result.h"
#include "base/unique_fd.h"
#include "license/license_data.h"
#include "package/license_error.h"

namespace package {

// Reads the entry `entry_name` of the ZIP archive `file` as a license record.
// Takes the file over and closes it before returning, on every path.
base::Result<license::LicenseData, LicenseError> unpack_license(base::UniqueFd file,
                                                                std::string_view entry_name);

}  // namespace package
