// LineWriter: buffered output to a file descriptor, written in chunks of whole lines.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/os_error.h"
#include "base/result.h"

namespace base {

// Collects lines and writes them with one write(2) per filled chunk, so a line is
// never split across two writes and a long output costs few system calls.
// After the first failed write nothing more is written; flush() reports it.
class LineWriter {
 public:
  explicit LineWriter(int fd, std::size_t chunk_size = std::size_t{64} * 1024);
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Appends the parts and a line feed as one line.
  void line(std::initializer_list<std::string_view> parts);

  // Writes what is buffered; the first write error met so far, if any.
  Result<void, OsError> flush();

 private:
  void write_buffer();

  int fd_;
  std::size_t chunk_size_;
  std::string buffer_;
  std::optional<OsError> failure_;
};

}  // namespace base
