#include "base/line_writer.h"

#include "base/fd_sink.h"

namespace base {

// The buffer grows with the lines instead of being reserved up front: a short summary
// then touches one page of memory, and a long one reaches its chunk size after a few
// doublings and keeps that capacity.
LineWriter::LineWriter(int fd, std::size_t chunk_size) : fd_(fd), chunk_size_(chunk_size) {}

void LineWriter::line(std::initializer_list<std::string_view> parts) {
  if (failure_) return;
  for (std::string_view part : parts) buffer_.append(part);
  buffer_ += '\n';
  if (buffer_.size() >= chunk_size_) write_buffer();
}

void LineWriter::write_buffer() {
  if (!failure_ && !buffer_.empty()) {
    if (auto written = write_all(fd_, buffer_); !written) failure_ = written.error();
  }
  buffer_.clear();
}

Result<void, OsError> LineWriter::flush() {
  write_buffer();
  if (failure_) return Unexpected(*failure_);
  return {};
}

}  // namespace base
