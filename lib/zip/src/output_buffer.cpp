#include "output_buffer.h"

#include <libdeflate.h>

#include <algorithm>

namespace zip {
namespace {

constexpr std::size_t min_growth = std::size_t{64} * 1024;
// Room for the cap and the one byte that shows it was passed.
constexpr std::size_t max_capacity = max_entry_size + 1;

base::IoError too_large() { return base::IoError::decode("entry larger than 64 MiB"); }

base::Result<void, base::IoError> reserve(base::LargeBuffer& bytes, std::size_t capacity) {
  if (auto reserved = bytes.reserve(capacity); !reserved) {
    return base::Unexpected(base::IoError(std::move(reserved).error()));
  }
  return {};
}

}  // namespace

base::Result<OutputBuffer, base::IoError> OutputBuffer::with_room_for(
    std::uint64_t expected_size, std::uint32_t expected_crc32) {
  OutputBuffer out;
  out.expected_crc32_ = expected_crc32;
  const auto room =
      static_cast<std::size_t>(std::min<std::uint64_t>(expected_size, max_entry_size) + 1);
  if (auto reserved = reserve(out.bytes_, room); !reserved) {
    return base::Unexpected(std::move(reserved).error());
  }
  return out;
}

base::Result<std::span<char>, base::IoError> OutputBuffer::space() {
  const std::size_t used = bytes_.size();
  if (used > max_entry_size) return base::Unexpected(too_large());
  if (used == bytes_.capacity()) {
    const std::size_t grown = std::min(used + std::max(used, min_growth), max_capacity);
    if (auto reserved = reserve(bytes_, grown); !reserved) {
      return base::Unexpected(std::move(reserved).error());
    }
  }
  // The capacity never exceeds the cap by more than one byte, so decoding stops as soon
  // as the cap is passed.
  return std::span(bytes_.data() + used, bytes_.capacity() - used);
}

// One CRC-32 for every size, libdeflate's: 27 MB in 2.6 against 7.1 ms with zlib's
// (medians of 21 on one CPU). On an archive of 1 KB of text the whole run takes the same
// CPU time with either (medians of 100 pairs), though libdeflate's first call, which
// picks its variant for the CPU, costs it 5 page faults more.
bool OutputBuffer::checksum_matches() {
  const std::size_t n = bytes_.size() - summed_;
  if (n > 0) crc32_ = libdeflate_crc32(crc32_, bytes_.data() + summed_, n);
  summed_ = bytes_.size();
  return crc32_ == expected_crc32_;
}

void OutputBuffer::clear() {
  bytes_.set_size(0);
  summed_ = 0;
  crc32_ = 0;
}

base::Result<base::LargeBuffer, base::IoError> OutputBuffer::take() && {
  if (bytes_.size() > max_entry_size) return base::Unexpected(too_large());
  return std::move(bytes_);
}

}  // namespace zip
