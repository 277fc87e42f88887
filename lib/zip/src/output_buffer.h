// OutputBuffer: the one buffer an entry is decoded into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/io_error.h"
#include "base/large_memory.h"
#include "base/result.h"

namespace zip {

// Grows geometrically; keeps the CRC-32 of what has been committed.
class OutputBuffer {
 public:
  // Starts with room for `expected` bytes and one more, so that a decoder has room to
  // report the end of the data.
  static base::Result<OutputBuffer, base::IoError> with_room_for(std::uint64_t expected);

  // Free space to decode into, never empty; grows the buffer when it is full.
  base::Result<std::span<char>, base::IoError> space();
  // Takes the first `n` bytes of the last `space()` as decoded output.
  void commit(std::size_t n);
  // Drops everything committed; the buffer keeps its size.
  void clear();

  std::size_t size() const { return bytes_.size(); }
  std::uint32_t crc32() const { return crc32_; }
  base::LargeBuffer take() &&;

 private:
  OutputBuffer() = default;

  base::LargeBuffer bytes_;
  std::uint32_t crc32_ = 0;
};

}  // namespace zip
