/*
 * Writes all of a text to a file descriptor; FdSink sends each of its writes through write_all.
 */
#include "base/fd_sink.h"

#include <unistd.h>

#include <cerrno>

namespace base {

Result<void, OsError> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Unexpected(OsError::last());
    }
    // A partial write leaves the rest of the text for the next pass.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Result<void, OsError> FdSink::write(std::string_view text) { return write_all(fd_, text); }

}  // namespace base
