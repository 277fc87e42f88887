// Decoding one central directory header.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "entry_record.h"
#include "format.h"
#include "le_cursor.h"
#include "zip/archive_error.h"

namespace zip {

// The lengths in the fixed part of a header (`fixed` holds at least its 46 bytes).
// Inline for the directory walk (see CentralDirectory::read).
struct CentralHeaderLengths {
  std::uint16_t name = 0;
  std::uint16_t extra = 0;
  std::uint16_t comment = 0;
  std::uint64_t total() const {
    return format::central_header_length + std::uint64_t{name} + extra + comment;
  }
};
inline CentralHeaderLengths central_header_lengths(std::string_view fixed) {
  LeCursor cursor(fixed.substr(format::central_header_name_length_at, 6));
  CentralHeaderLengths lengths;
  lengths.name = cursor.u16();
  lengths.extra = cursor.u16();
  lengths.comment = cursor.u16();
  return lengths;
}

// The whole header, its variable parts included: its entry, with the ZIP64 and AES
// extra fields applied and the archive offset added, or the first check it fails.
base::Result<EntryRecord, ArchiveError> decode_central_header(std::string_view header,
                                                              std::uint64_t archive_offset);

// The raw name bytes of a whole header.
std::string_view central_header_name(std::string_view header);

}  // namespace zip
