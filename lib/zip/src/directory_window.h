// DirectoryWindow: walks the central directory through one fixed buffer, so that a
// directory of any size costs the same memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/io_error.h"
#include "base/result.h"
#include "file_view.h"

namespace zip {

class DirectoryWindow {
 public:
  // Holds most directories' headers many at a time; a header too long for it (up to
  // 46 bytes and three parts of 65535) grows it once to `max_capacity`.
  static constexpr std::size_t capacity = std::size_t{64} * 1024;
  static constexpr std::size_t max_capacity = std::size_t{256} * 1024;

  // The buffer is sized for a directory that ends at `expected_end` (where the end
  // record lies), so that a long archive comment after it is not buffered; reads past
  // that point still work.
  DirectoryWindow(const FileView& file, std::uint64_t expected_end);

  // The bytes from file offset `offset` on that the buffer holds, at least `length` of
  // them (length <= max_capacity): read into the buffer if they are not there yet. Fails
  // if the file ends first. The view stays valid until the next call.
  // Inline where the bytes are already here, as they are for nearly every header, and
  // all of them, so that a header's fixed part and its whole length are one call (see
  // CentralDirectory::read).
  base::Result<std::string_view, base::IoError> bytes_from(std::uint64_t offset,
                                                           std::size_t length) {
    if (offset >= start_ && offset - start_ <= filled_ && length <= filled_ - (offset - start_)) {
      const auto skipped = static_cast<std::size_t>(offset - start_);
      return std::string_view(buffer_.get() + skipped, filled_ - skipped);
    }
    return refill(offset, length);
  }

 private:
  // Reads the window again so that it starts at `offset` and holds `length` bytes.
  base::Result<std::string_view, base::IoError> refill(std::uint64_t offset, std::size_t length);

  const FileView& file_;
  std::uint64_t expected_end_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::uint64_t start_ = 0;  // file offset of buffer_[0]
  std::size_t filled_ = 0;
};

}  // namespace zip
