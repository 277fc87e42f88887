#include "output_buffer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>

#include "base/parallel.h"

namespace zip {
namespace {

constexpr std::size_t min_growth = std::size_t{64} * 1024;
// Room for the cap and the one byte that shows it was passed.
constexpr std::size_t max_capacity = max_entry_size + 1;

base::IoError too_large() { return base::IoError::decode("entry larger than 64 MiB"); }

// From this size on a run's CRC-32 is found in parts: 4 MiB took 0.36 against 0.42 ms
// on one thread, with the threads' stacks already at hand; a first crew costs more.
constexpr std::size_t crc_parts_min = std::size_t{8} << 20;

base::Result<void, base::IoError> reserve(base::LargeBuffer& bytes, std::size_t capacity) {
  if (auto reserved = bytes.reserve(capacity); !reserved) {
    return base::Unexpected(base::IoError(std::move(reserved).error()));
  }
  return {};
}

// The CRC-32 of a run of many megabytes, such as a whole entry, in parts
// on a few threads, joined by zlib: the 27.4 MB entry of metrics-1e6 in 0.95 against
// 3.75 ms on one thread (best of 20).
std::uint32_t crc32_in_parts(std::uint32_t crc, const char* data, std::size_t n) {
  base::PartCrew crew(base::parallel_parts(base::most_parallel_parts));
  const std::size_t parts = crew.parts();
  std::array<std::uint32_t, base::most_parallel_parts> part_crcs{};
  const auto part_begin = [n, parts](std::size_t part) {
    return base::share_begin(n, parts, part);
  };
  crew.run([&](std::size_t part) {
    const std::size_t begin = part_begin(part);
    part_crcs[part] =
        libdeflate_crc32(part == 0 ? crc : 0, data + begin, part_begin(part + 1) - begin);
  });
  crc = part_crcs[0];
  for (std::size_t part = 1; part < parts; ++part) {
    const std::size_t size = part_begin(part + 1) - part_begin(part);
    crc =
        static_cast<std::uint32_t>(crc32_combine(crc, part_crcs[part], static_cast<z_off_t>(size)));
  }
  return crc;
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

// libdeflate's CRC-32 for large runs: 346 M against zlib's 444 M instructions for the
// reader's run on the 10^6-metric entry (27.4 MB). Its first call picks a variant for the
// CPU, which cost a typical package a page fault or two (36 to 37 against 35 with zlib's),
// so runs smaller than one stream chunk go to zlib's.
bool OutputBuffer::checksum_matches() {
  const char* data = bytes_.data() + summed_;
  const std::size_t n = bytes_.size() - summed_;
  if (n >= crc_parts_min) {
    crc32_ = crc32_in_parts(crc32_, data, n);
  } else if (n >= min_growth) {
    crc32_ = libdeflate_crc32(crc32_, data, n);
  } else if (n > 0) {
    crc32_ = static_cast<std::uint32_t>(
        ::crc32(crc32_, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n)));
  }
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
