#include "central_header.h"

#include "extra_field.h"
#include "format.h"
#include "le_cursor.h"

namespace zip {

std::string_view central_header_name(std::string_view header) {
  return header.substr(format::central_header_length, central_header_lengths(header).name);
}

base::Result<EntryRecord, ArchiveError> decode_central_header(std::string_view header,
                                                              std::uint64_t archive_offset) {
  LeCursor cursor(header.substr(0, format::central_header_length));
  EntryRecord entry;
  cursor.skip(4 + 2 + 2);  // signature, versions made by and needed
  entry.flags = cursor.u16();
  entry.method = cursor.u16();
  cursor.skip(4);  // modification time and date
  entry.crc32 = cursor.u32();
  entry.compressed_size = cursor.u32();
  entry.uncompressed_size = cursor.u32();
  const std::uint16_t name_length = cursor.u16();
  const std::uint16_t extra_length = cursor.u16();
  cursor.skip(2 + 2 + 2 + 4);  // comment length, disk number, attributes
  entry.header_offset = cursor.u32();

  const std::string_view extra =
      header.substr(format::central_header_length + name_length, extra_length);
  if (!extra.empty()) {  // most headers have none (see CentralDirectory::read)
    if (auto applied = apply_extra_field(extra, entry); !applied) {
      return base::Unexpected(std::move(applied).error());
    }
  }
  if (entry.method == format::method_aes && !entry.aes) {
    return base::Unexpected(ArchiveError(ArchiveError::Detail::AesWithoutExtraField));
  }
  if (entry.header_offset > UINT64_MAX - archive_offset) {
    return base::Unexpected(ArchiveError(ArchiveError::Detail::HeaderOffsetTooLarge));
  }
  entry.header_offset += archive_offset;
  return entry;
}

}  // namespace zip
