/*
 * Gives positioned reads over a descriptor without touching any shared file position. size_of
 * seeks to the end for the size. read_some loops pread until the buffer fills or the file ends.
 * read_exact turns a short read into an end-of-file error.
 */
#include "file_view.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace zip {
base::Result<std::uint64_t, base::IoError> FileView::size_of(int fd) {
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) return base::Unexpected(base::IoError(base::OsError::last()));
  return static_cast<std::uint64_t>(end);
}

base::Result<std::size_t, base::IoError> FileView::read_some(std::uint64_t offset,
                                                             std::span<char> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::uint64_t at = offset + done;
    // Offsets above off_t's maximum are refused before the cast to off_t, so no negative position
    // reaches pread.
    if (offset > max_offset || at > max_offset) {
      return base::Unexpected(base::IoError(base::OsError(EINVAL)));
    }
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(at));
    if (n < 0) {
      // An interrupted read is retried at the same position, since nothing was consumed.
      if (errno == EINTR) continue;
      return base::Unexpected(base::IoError(base::OsError::last()));
    }
    // Zero bytes means end of file, so the short count is returned.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

base::Result<void, base::IoError> FileView::read_exact(std::uint64_t offset,
                                                       std::span<char> out) const {
  auto got = read_some(offset, out);
  if (!got) return base::Unexpected(std::move(got).error());
  if (*got < out.size()) return base::Unexpected(base::IoError::unexpected_eof());
  return {};
}

}  // namespace zip
