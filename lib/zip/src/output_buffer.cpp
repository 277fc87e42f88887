#include <zlib.h>

#include <algorithm>
#include <limits>

#include "buffer_growth.h"
#include "decoder.h"

namespace zip {
namespace {

constexpr std::size_t min_growth = std::size_t{64} * 1024;

}  // namespace

base::Result<OutputBuffer, base::IoError> OutputBuffer::with_room_for(std::uint64_t expected) {
  OutputBuffer out;
  const std::uint64_t cap = std::numeric_limits<std::size_t>::max() / 2;
  const auto room = static_cast<std::size_t>(std::min(expected, cap) + 1);
  if (auto sized = resize_buffer(out.bytes_, room); !sized) {
    return base::Unexpected(std::move(sized).error());
  }
  return out;
}

base::Result<std::span<char>, base::IoError> OutputBuffer::space() {
  if (used_ == bytes_.size()) {
    const std::size_t grown = used_ + std::max(used_, min_growth);
    if (grown < used_) return base::Unexpected(base::IoError(base::OsError(ENOMEM)));
    if (auto sized = resize_buffer(bytes_, grown); !sized) {
      return base::Unexpected(std::move(sized).error());
    }
  }
  return std::span(bytes_.data() + used_, bytes_.size() - used_);
}

void OutputBuffer::commit(std::size_t n) {
  const auto* data = reinterpret_cast<const Bytef*>(bytes_.data() + used_);
  std::size_t left = n;
  // crc32 takes a 32-bit length; z_size_t variants are not in every zlib.
  while (left > 0) {
    const auto part = static_cast<uInt>(std::min<std::size_t>(left, 1U << 30));
    crc32_ = static_cast<std::uint32_t>(::crc32(crc32_, data, part));
    data += part;
    left -= part;
  }
  used_ += n;
}

void OutputBuffer::clear() {
  used_ = 0;
  crc32_ = 0;
}

std::string OutputBuffer::take() && {
  bytes_.resize(used_);
  return std::move(bytes_);
}

}  // namespace zip
