// FileView: positioned reads (pread) from a borrowed descriptor of known size.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <limits>
#include <span>

#include "base/io_error.h"
#include "base/result.h"

namespace zip {

static_assert(sizeof(off_t) == 8, "file offsets must be 64 bits: build with _FILE_OFFSET_BITS=64");

class FileView {
 public:
  // The largest offset a seek or a positioned read accepts.
  static constexpr std::uint64_t max_offset =
      static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

  FileView(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  // The size of the file behind `fd`, found by seeking to its end (the position is
  // irrelevant afterwards: every read names its offset).
  static base::Result<std::uint64_t, base::IoError> size_of(int fd);

  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }

  // Reads up to `out.size()` bytes at `offset`; fewer only where the file ends.
  // An offset beyond what lseek accepts fails as EINVAL, like the seek would.
  base::Result<std::size_t, base::IoError> read_some(std::uint64_t offset,
                                                     std::span<char> out) const;

  // Reads exactly `out.size()` bytes at `offset`; "failed to fill whole buffer" if the
  // file ends first.
  base::Result<void, base::IoError> read_exact(std::uint64_t offset, std::span<char> out) const;

 private:
  int fd_;
  std::uint64_t size_;
};

}  // namespace zip
