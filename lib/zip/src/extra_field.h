// The extra fields of a central header this reader understands: ZIP64 and AES.
#pragma once

#include <string_view>

#include "base/result.h"
#include "entry_record.h"
#include "zip/archive_error.h"

namespace zip {

// Applies the ZIP64 sizes and offset and the AES parameters found in `extra` to
// `entry`. A block that runs past the end of the field ends the walk silently; an AES
// block with a bad length, vendor, version or strength fails.
base::Result<void, ArchiveError> apply_extra_field(std::string_view extra, EntryRecord& entry);

}  // namespace zip
