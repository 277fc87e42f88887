// FdSink: a TextSink that writes straight to a file descriptor.
#pragma once

#include "base/text_sink.h"

namespace base {

// Writes each text with as many write(2) calls as it takes; retries on EINTR.
// The descriptor is borrowed, not owned.
class FdSink final : public TextSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  Result<void, OsError> write(std::string_view text) override;

 private:
  int fd_;
};

// Writes all of `text` to `fd`, looping over short writes and EINTR.
Result<void, OsError> write_all(int fd, std::string_view text);

}  // namespace base
