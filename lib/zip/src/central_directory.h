// CentralDirectory: the archive index read from the central directory headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "end_record.h"
#include "entry_record.h"
#include "file_view.h"
#include "name_map.h"
#include "zip/archive_error.h"

namespace zip {

class CentralDirectory {
 public:
  // Reads `location.entry_count` headers from the directory start, checking each one.
  static base::Result<CentralDirectory, ArchiveError> read(const FileView& file,
                                                           const DirectoryLocation& location);

  std::size_t size() const { return entries_.size(); }
  const EntryRecord& entry(std::size_t index) const { return entries_[index]; }
  std::string_view name(const EntryRecord& entry) const;

  // The entry last listed under exactly `name`.
  const EntryRecord* find(std::string_view name) const;

 private:
  std::string raw_;            // the directory's bytes; most names point here
  std::string decoded_names_;  // names that decoding changed
  std::vector<EntryRecord> entries_;
  NameMap names_;
};

}  // namespace zip
