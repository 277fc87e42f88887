// LeCursor: bounds-checked little-endian reads over a byte range.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace zip {

// The little-endian number of `width` bytes (at most 8) at `at`, which must all be there.
inline std::uint64_t load_le(const char* at, std::size_t width) noexcept {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, at, width);
  } else {
    for (std::size_t i = width; i > 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(at[i - 1]);
    }
  }
  return value;
}

// Reads fields in order. A read past the end yields 0, reads nothing and marks the
// cursor as overrun; callers check `ok()` once after a group of reads.
class LeCursor {
 public:
  explicit LeCursor(std::string_view bytes) : bytes_(bytes) {}

  std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
  std::uint64_t u64() { return take(8); }

  // The next `n` bytes (fewer if the range ends first, which overruns the cursor).
  std::string_view bytes(std::size_t n) {
    if (n > remaining()) {
      overrun_ = true;
      n = remaining();
    }
    std::string_view out = bytes_.substr(position_, n);
    position_ += n;
    return out;
  }

  void skip(std::size_t n) { (void)bytes(n); }

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  bool ok() const { return !overrun_; }

 private:
  std::uint64_t take(std::size_t width) {
    if (width > remaining()) {
      overrun_ = true;
      return 0;
    }
    const std::uint64_t value = load_le(bytes_.data() + position_, width);
    position_ += width;
    return value;
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
  bool overrun_ = false;
};

// The fields of a record's fixed part of `Length` bytes, each read at its offset: the
// length is checked once, when the view is made, where LeCursor checks every field. For
// records read by the thousand, such as the headers of a central directory.
template <std::size_t Length>
class LeFixed {
 public:
  // The first `Length` bytes of `bytes`; none when `bytes` is shorter.
  static std::optional<LeFixed> of(std::string_view bytes) {
    if (bytes.size() < Length) return std::nullopt;
    return LeFixed(bytes.data());
  }

  // The field of `Unsigned`'s width at offset `At`.
  template <class Unsigned, std::size_t At>
  Unsigned get() const {
    static_assert(At + sizeof(Unsigned) <= Length, "field past the fixed part");
    return static_cast<Unsigned>(load_le(data_ + At, sizeof(Unsigned)));
  }

 private:
  explicit LeFixed(const char* data) : data_(data) {}

  const char* data_;
};

}  // namespace zip
