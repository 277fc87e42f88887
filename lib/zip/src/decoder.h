// The decoders of the compression methods, behind one interface, and what they read
// from and write to.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/io_error.h"
#include "base/large_memory.h"
#include "base/result.h"
#include "file_view.h"

namespace zip {

// An entry's compressed bytes: at most `limit` bytes from `offset`, read in chunks
// into one fixed buffer. The data ends early if the file does.
class CompressedSource {
 public:
  CompressedSource(const FileView& file, std::uint64_t offset, std::uint64_t limit);

  // The next chunk; empty once the data has ended. The view is valid until the next call.
  base::Result<std::string_view, base::IoError> next();

  // Reads straight into `out`, skipping the chunk buffer; 0 once the data has ended.
  base::Result<std::size_t, base::IoError> read_into(std::span<char> out);

  // At most this many bytes can still come.
  std::uint64_t remaining() const;

  // Starts over from the first byte, for a decoder that reads the data twice.
  void rewind();

 private:
  const FileView& file_;
  std::uint64_t start_;
  std::uint64_t length_;
  std::uint64_t offset_;
  std::uint64_t limit_;
  bool ended_ = false;
  std::unique_ptr<char[]> chunk_;
  std::size_t chunk_size_ = 0;
};

// The one buffer the entry is decoded into. Grows geometrically; keeps the CRC-32 of
// what has been committed.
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

  std::uint32_t crc32() const { return crc32_; }
  base::LargeBuffer take() &&;

 private:
  OutputBuffer() = default;

  base::LargeBuffer bytes_;
  std::uint32_t crc32_ = 0;
};

// Decodes the whole of `in` into `out`, stopping where the method's data ends; fails
// with the method's own texts.
using DecodeFn = base::Result<void, base::IoError> (*)(CompressedSource& in, OutputBuffer& out);

struct Decoder {
  std::uint16_t method;
  // How many output bytes one input byte can plausibly give: bounds the first
  // allocation when the declared size is larger than the data could be.
  std::uint64_t plausible_ratio;
  DecodeFn decode;
};

// The decoder of `method`, or null for a method this reader cannot decode.
const Decoder* find_decoder(std::uint16_t method);

base::Result<void, base::IoError> decode_stored(CompressedSource& in, OutputBuffer& out);
base::Result<void, base::IoError> decode_deflate(CompressedSource& in, OutputBuffer& out);
base::Result<void, base::IoError> decode_bzip2(CompressedSource& in, OutputBuffer& out);
base::Result<void, base::IoError> decode_zstd(CompressedSource& in, OutputBuffer& out);

}  // namespace zip
