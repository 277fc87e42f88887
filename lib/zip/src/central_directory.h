// CentralDirectory: the archive index: the checked central directory headers, kept
// as a name index pointing back into the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "end_record.h"
#include "entry_record.h"
#include "file_view.h"
#include "name_index.h"
#include "zip/archive_error.h"

namespace zip {

class CentralDirectory {
 public:
  // Reads and checks `location.entry_count` headers from the directory start.
  static base::Result<CentralDirectory, ArchiveError> read(const FileView& file,
                                                           const DirectoryLocation& location);

  std::size_t size() const { return names_.size(); }

  // The entry last listed under exactly `name`, its header read again from `file`;
  // empty when there is none.
  base::Result<std::optional<EntryRecord>, ArchiveError> find(const FileView& file,
                                                              std::string_view name) const;

 private:
  NameIndex names_;
  std::uint64_t archive_offset_ = 0;
  std::uint64_t expected_end_ = 0;  // where the directory's last header should end
};

}  // namespace zip
