#include "line_writer.h"

#include <algorithm>
#include <new>

#include "base/fd_sink.h"

namespace cli {

LineWriter::LineWriter(int fd, std::size_t chunk_size) : fd_(fd), chunk_size_(chunk_size) {}

// The buffer grows with the lines instead of being reserved up front: a short summary
// then touches one page of memory, and a long one reaches its chunk size after a few
// doublings and keeps that capacity. Its bytes are not zeroed: each is written before
// it is read.
void LineWriter::grow(std::size_t size) {
  constexpr std::size_t smallest = 256;
  const std::size_t capacity = std::max({buffer_.size() + size, 2 * buffer_.capacity(), smallest});
  if (!buffer_.reserve(capacity)) throw std::bad_alloc();
}

void LineWriter::write_buffer() {
  if (!failure_ && buffer_.size() != 0) {
    if (auto written = base::write_all(fd_, buffer_.view()); !written) failure_ = written.error();
  }
  buffer_.set_size(0);
}

base::Result<void, base::OsError> LineWriter::flush() {
  write_buffer();
  if (failure_) return base::Unexpected(*failure_);
  return {};
}

}  // namespace cli
