#include "base/line_writer.h"

#include <algorithm>

#include "base/fd_sink.h"

namespace base {

LineWriter::LineWriter(int fd, std::size_t chunk_size) : fd_(fd), chunk_size_(chunk_size) {}

// The buffer grows with the lines instead of being reserved up front: a short summary
// then touches one page of memory, and a long one reaches its chunk size after a few
// doublings and keeps that capacity. Its bytes are not zeroed: each is written before
// it is read.
void LineWriter::grow(std::size_t size) {
  constexpr std::size_t smallest = 256;
  const std::size_t capacity = std::max({size_ + size, 2 * capacity_, smallest});
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(grown.get(), buffer_.get(), size_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

void LineWriter::write_buffer() {
  if (!failure_ && size_ != 0) {
    if (auto written = write_all(fd_, {buffer_.get(), size_}); !written) {
      failure_ = written.error();
    }
  }
  size_ = 0;
}

Result<void, OsError> LineWriter::flush() {
  write_buffer();
  if (failure_) return Unexpected(*failure_);
  return {};
}

}  // namespace base
