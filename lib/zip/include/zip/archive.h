// Archive: a ZIP archive opened on a file it owns; finds entries by name.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/result.h"
#include "base/unique_fd.h"
#include "zip/archive_error.h"
#include "zip/entry_reader.h"

namespace zip {

class CentralDirectory;

class Archive {
 public:
  // Reads the end records and the central directory of `file`, which the archive then
  // owns. On failure the file is closed before this returns.
  static base::Result<Archive, ArchiveError> open(base::UniqueFd file);

  Archive(Archive&&) noexcept;
  Archive& operator=(Archive&&) noexcept;
  ~Archive();

  // The number of central directory headers read.
  std::size_t entry_count() const;

  // Finds the entry named exactly `name` (byte for byte; the later of duplicates) and
  // checks that it can be read: not encrypted, its local header in place, its method
  // one this reader decodes. The reader borrows this archive's file.
  base::Result<EntryReader, ArchiveError> open_entry(std::string_view name) const;

 private:
  Archive(base::UniqueFd file, std::uint64_t size, std::unique_ptr<CentralDirectory> directory);

  base::UniqueFd file_;
  std::uint64_t size_ = 0;
  std::unique_ptr<CentralDirectory> directory_;
};

}  // namespace zip
