// EntryRecord: what the archive index keeps of one central directory header.
#pragma once

#include <cstdint>

namespace zip {

struct EntryRecord {
  std::uint64_t name_offset = 0;  // into the directory bytes, or into the decoded names
  std::uint32_t name_length = 0;
  bool name_decoded = false;  // the name lives in the decoded names, not the raw bytes
  bool aes = false;           // carries a valid AES extra field
  std::uint16_t flags = 0;
  std::uint16_t method = 0;  // after the AES extra field, the method it names
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t header_offset = 0;  // of the local header, archive offset included
};

}  // namespace zip
