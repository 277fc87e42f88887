// OutputBuffer: the one buffer an entry is decoded into, bounded by the entry cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/io_error.h"
#include "base/large_memory.h"
#include "base/result.h"

namespace zip {

// No entry decodes to more than this: a few KiB of compressed data can claim gigabytes,
// and a text this reader is asked for comes nowhere near it.
inline constexpr std::size_t max_entry_size = std::size_t{64} << 20;

// Grows geometrically up to one byte past the cap, so that passing the cap shows; keeps
// the CRC-32 of what has been committed. Reserved room is not touched until written.
class OutputBuffer {
 public:
  // Starts with room for `expected_size` bytes (at most the cap) and one more, so that a
  // decoder has room to report the end of the data. `expected_crc32` is what the entry
  // declares its CRC-32 to be.
  static base::Result<OutputBuffer, base::IoError> with_room_for(std::uint64_t expected_size,
                                                                 std::uint32_t expected_crc32);

  // Free space to decode into, never empty; grows the buffer when it is full. Fails with
  // "entry larger than 64 MiB" once more than the cap has been committed.
  base::Result<std::span<char>, base::IoError> space();
  // Takes the first `n` bytes of the last `space()` as decoded output.
  void commit(std::size_t n) { bytes_.set_size(bytes_.size() + n); }
  // Drops everything committed; the buffer keeps its size.
  void clear();

  std::size_t size() const { return bytes_.size(); }
  // Whether the CRC-32 of what has been committed is the declared one. The CRC-32 is
  // found here, of what was committed since the last call, in one call however many
  // steps the decoder took.
  bool checksum_matches();
  // The decoded bytes, or the cap's error if more than the cap was committed.
  base::Result<base::LargeBuffer, base::IoError> take() &&;

 private:
  OutputBuffer() = default;

  base::LargeBuffer bytes_;
  std::size_t summed_ = 0;  // the bytes crc32_ covers
  std::uint32_t crc32_ = 0;
  std::uint32_t expected_crc32_ = 0;
};

}  // namespace zip
