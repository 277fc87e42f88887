// EntryRecord: what the archive keeps of one central directory header.
#pragma once

#include <cstdint>

namespace zip {

struct EntryRecord {
  std::uint16_t flags = 0;
  std::uint16_t method = 0;  // after an AES extra field, the method it names
  bool aes = false;          // carries a valid AES extra field
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t header_offset = 0;  // of the local header, archive offset included
};

}  // namespace zip
