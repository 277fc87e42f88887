// How a date-time value's fields are packed into a Value's 64-bit payload.
#pragma once

#include <cstdint>

#include "toml/document.h"

namespace toml::detail {

// Bits: year 14, month 4, day 5, hour 5, minute 6, second 6, offset minutes + 2048 12.
// Nanoseconds live in the value's 32-bit auxiliary field.
struct DateTimeFields {
  Date date;
  Time time;
  int offset_minutes = 0;  // -1439 to 1439
};

inline std::uint64_t pack_date_time(const DateTimeFields& f) {
  const auto field = [](int value, int shift) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(value)) << shift;
  };
  return field(f.date.year, 0) | field(f.date.month, 14) | field(f.date.day, 18) |
         field(f.time.hour, 23) | field(f.time.minute, 28) | field(f.time.second, 34) |
         field(f.offset_minutes + 2048, 40);
}

inline int unpack_field(std::uint64_t bits, int shift, int width) {
  return static_cast<int>((bits >> shift) & ((std::uint64_t{1} << width) - 1));
}

inline Date unpack_date(std::uint64_t bits) {
  return {unpack_field(bits, 0, 14), unpack_field(bits, 14, 4), unpack_field(bits, 18, 5)};
}

inline Time unpack_time(std::uint64_t bits, std::uint32_t nanosecond) {
  return {unpack_field(bits, 23, 5), unpack_field(bits, 28, 6), unpack_field(bits, 34, 6),
          nanosecond};
}

inline int unpack_offset(std::uint64_t bits) { return unpack_field(bits, 40, 12) - 2048; }

}  // namespace toml::detail
