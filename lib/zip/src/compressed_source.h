// CompressedSource: an entry's compressed bytes, read from the file in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/io_error.h"
#include "base/result.h"
#include "file_view.h"

namespace zip {

// At most `limit` bytes from `offset`, read in chunks into one fixed buffer. The data
// ends early if the file does.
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

}  // namespace zip
