#include "directory_window.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/large_memory.h"

namespace zip {

DirectoryWindow::DirectoryWindow(const FileView& file, std::uint64_t expected_end)
    : file_(file), expected_end_(expected_end) {}

base::Result<std::string_view, base::IoError> DirectoryWindow::bytes(std::uint64_t offset,
                                                                     std::size_t length) {
  const bool inside =
      offset >= start_ && offset - start_ <= filled_ && length <= filled_ - (offset - start_);
  if (!inside) {
    if (offset >= file_.size() || length > file_.size() - offset) {
      return base::Unexpected(base::IoError::unexpected_eof());
    }
    // Keep what is already here from `offset` on; the walk only moves forwards.
    std::size_t kept = 0;
    if (offset >= start_ && offset - start_ < filled_) {
      kept = filled_ - static_cast<std::size_t>(offset - start_);
    }
    // No larger than the rest of the directory and than what the file holds from here:
    // a small archive's directory is read into a buffer of its own size. A directory
    // that runs on past its expected end gets the full window from there.
    const std::uint64_t directory_left =
        expected_end_ > offset ? expected_end_ - offset : std::uint64_t{capacity};
    const auto needed = static_cast<std::size_t>(
        std::min({std::uint64_t{length > capacity ? max_capacity : capacity},
                  std::max<std::uint64_t>(length, directory_left), file_.size() - offset}));
    if (capacity_ < needed) {
      std::unique_ptr<char[]> bigger(new (std::nothrow) char[needed]);
      if (!bigger) return base::Unexpected(base::IoError(base::OsError(ENOMEM)));
      base::prefault_for_writing(bigger.get(), needed);
      if (kept > 0) std::memcpy(bigger.get(), buffer_.get() + (offset - start_), kept);
      buffer_ = std::move(bigger);
      capacity_ = needed;
    } else if (kept > 0) {
      std::memmove(buffer_.get(), buffer_.get() + (offset - start_), kept);
    }
    start_ = offset;
    filled_ = kept;
    const std::uint64_t in_file = file_.size() - (offset + kept);
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - kept, in_file));
    auto got = file_.read_some(offset + kept, std::span(buffer_.get() + kept, want));
    if (!got) return base::Unexpected(std::move(got).error());
    filled_ += *got;
    if (length > filled_) return base::Unexpected(base::IoError::unexpected_eof());
  }
  return std::string_view(buffer_.get() + (offset - start_), length);
}

}  // namespace zip
