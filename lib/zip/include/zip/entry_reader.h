// EntryReader: reads one archive entry whole, decompressed and checked.
#pragma once

#include <cstdint>

#include "base/io_error.h"
#include "base/large_memory.h"
#include "base/result.h"

namespace zip {

class Archive;
struct Decoder;

// Made by Archive::open_entry; reads through the archive's file, so the archive must
// outlive it.
class EntryReader {
 public:
  // The whole decompressed entry, its CRC-32 checked ("Invalid checksum"), validated
  // as UTF-8. A read or decoder error wins over invalid UTF-8. An entry that decodes
  // to more than 64 MiB fails with "entry larger than 64 MiB" as soon as it passes that.
  base::Result<base::LargeBuffer, base::IoError> read_text() &&;

  // The whole decompressed entry, its CRC-32 checked, as bytes.
  base::Result<base::LargeBuffer, base::IoError> read_bytes() &&;

 private:
  friend class Archive;
  struct Location {
    int fd;
    std::uint64_t file_size;
    std::uint64_t data_offset;
    std::uint64_t compressed_size;
    std::uint64_t uncompressed_size;
    std::uint32_t crc32;
    const Decoder* decoder;  // of the entry's method, from the reader's own table
  };
  explicit EntryReader(const Location& location) : location_(location) {}

  Location location_;
};

}  // namespace zip
