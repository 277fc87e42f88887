/*
 * Serves a bounded byte range of a FileView, either copied straight into a caller's span by
 * read_into or handed out through one reused chunk buffer by next. Each read advances offset_ and
 * shrinks limit_ by the bytes it got. start_ and length_ keep the original range, so rewind can
 * restart it. ended_ latches once the file yields zero bytes.
 */
#include "compressed_source.h"

#include <algorithm>
#include <memory>

namespace zip {
namespace {

constexpr std::size_t max_chunk_size = std::size_t{64} * 1024;

}  // namespace

CompressedSource::CompressedSource(const FileView& file, std::uint64_t offset, std::uint64_t limit)
    : file_(file), start_(offset), length_(limit), offset_(offset), limit_(limit) {}

void CompressedSource::rewind() {
  offset_ = start_;
  limit_ = length_;
  ended_ = false;
}

std::uint64_t CompressedSource::remaining() const {
  if (ended_) return 0;
  // The file may end before offset_, so in_file clamps to 0 rather than wrapping around.
  const std::uint64_t in_file = file_.size() > offset_ ? file_.size() - offset_ : 0;
  return std::min(limit_, in_file);
}

base::Result<std::size_t, base::IoError> CompressedSource::read_into(std::span<char> out) {
  if (ended_ || limit_ == 0 || out.empty()) return std::size_t{0};
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), limit_));
  auto got = file_.read_some(offset_, out.first(want));
  if (!got) return got;
  // A zero-byte read means the file ended before limit_ ran out, and later calls then return 0
  // without reading again.
  if (*got == 0) ended_ = true;
  offset_ += *got;
  limit_ -= *got;
  return got;
}

base::Result<std::string_view, base::IoError> CompressedSource::next() {
  if (!chunk_) {
    // No larger than the data, and left uninitialized: a small entry touches a page or
    // two, not sixteen (an archive of 1 KiB: 33 against 34 page faults).
    chunk_size_ =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(remaining(), 1, max_chunk_size));
    // Sized once, from remaining() on the first call; after rewind the same buffer is reused.
    chunk_ = std::make_unique_for_overwrite<char[]>(chunk_size_);
  }
  auto got = read_into(std::span(chunk_.get(), chunk_size_));
  if (!got) return base::Unexpected(std::move(got).error());
  return std::string_view(chunk_.get(), *got);
}

}  // namespace zip
