// LeCursor: bounds-checked little-endian reads over a byte range.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zip {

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
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&value, bytes_.data() + position_, width);
    } else {
      for (std::size_t i = width; i > 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes_[position_ + i - 1]);
      }
    }
    position_ += width;
    return value;
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
  bool overrun_ = false;
};

}  // namespace zip
