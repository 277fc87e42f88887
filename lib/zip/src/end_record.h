// Finding the central directory: the end record, the ZIP64 locator and end record.
#pragma once

#include <cstdint>

#include "file_view.h"
#include "zip/archive_error.h"

namespace zip {

struct DirectoryLocation {
  std::uint64_t archive_offset = 0;   // bytes in front of the archive proper
  std::uint64_t directory_start = 0;  // file offset of the first central header
  std::uint64_t entry_count = 0;      // as the end records state it
  std::uint64_t end_record_position = 0;
};

// Finds and checks the end records, in the order the format's failures are reported.
base::Result<DirectoryLocation, ArchiveError> locate_central_directory(const FileView& file);

}  // namespace zip
