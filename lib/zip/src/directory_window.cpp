#include "directory_window.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/large_memory.h"

namespace zip {

DirectoryWindow::DirectoryWindow(const FileView& file, std::uint64_t expected_end)
    : file_(file), expected_end_(expected_end) {}

base::Result<std::string_view, base::IoError> DirectoryWindow::refill(std::uint64_t offset,
                                                                      std::size_t length) {
  if (offset >= file_.size() || length > file_.size() - offset) {
    return base::Unexpected(base::IoError::unexpected_eof());
  }
  // Keep what is already here from `offset` on; the walk only moves forwards.
  std::size_t kept = 0;
  if (offset >= start_ && offset - start_ < filled_) {
    kept = filled_ - static_cast<std::size_t>(offset - start_);
  }
  // The buffer is the smallest of three bounds, so a small archive's directory is read
  // into a buffer of its own size: the window (the larger one for a header too long
  // for the usual), the rest of the directory (at least the bytes asked for; a
  // directory that runs on past its expected end gets the usual window), and the rest
  // of the file.
  const std::uint64_t window = length > capacity ? max_capacity : capacity;
  const std::uint64_t rest_of_directory =
      std::max<std::uint64_t>(length, expected_end_ > offset ? expected_end_ - offset : capacity);
  const std::uint64_t rest_of_file = file_.size() - offset;
  const auto needed = static_cast<std::size_t>(std::min({window, rest_of_directory, rest_of_file}));
  if (capacity_ < needed) {
    std::unique_ptr<char[]> bigger(new (std::nothrow) char[needed]);
    if (!bigger) return base::Unexpected(base::IoError(base::OsError(ENOMEM)));
    // About to be filled whole: 37 against 56 page faults on 65,536 entries.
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
  return std::string_view(buffer_.get(), filled_);
}

}  // namespace zip
