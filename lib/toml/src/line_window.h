// The classes of the 32 bytes from a line's start, a bit a byte, found sixteen bytes an
// instruction: the plain line of a long table fits in one window, and its parts are found
// from the masks without a loop per part. Only where the processor has SSE2 (every x86-64);
// elsewhere the byte runs alone read the line.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

namespace toml::detail {

class LineWindow {
 public:
  static constexpr unsigned size = 32;

  // Reads the `size` bytes at `p`.
  explicit LineWindow(const char* p) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    key_ = bits(key_bytes(low), key_bytes(high));
    blank_ = bits(blank_bytes(low), blank_bytes(high));
    digit_ = bits(in_range(low, '0', '9'), in_range(high, '0', '9'));
    equals_ = bits(equal_to(low, '='), equal_to(high, '='));
    line_feed_ = bits(equal_to(low, '\n'), equal_to(high, '\n'));
    carriage_return_ = bits(equal_to(low, '\r'), equal_to(high, '\r'));
  }

  // Where the run of bare-key bytes, blanks or digits that starts at `from` ends; `size`
  // when it reaches the end of the window, whose next byte is unknown.
  unsigned key_end(unsigned from) const { return run_end(key_, from); }
  unsigned blanks_end(unsigned from) const { return run_end(blank_, from); }
  unsigned digits_end(unsigned from) const { return run_end(digit_, from); }

  bool is_digit(unsigned at) const { return has(digit_, at); }
  bool is_equals(unsigned at) const { return has(equals_, at); }
  bool is_line_feed(unsigned at) const { return has(line_feed_, at); }
  bool is_carriage_return(unsigned at) const { return has(carriage_return_, at); }

 private:
  static std::uint64_t bits(__m128i low, __m128i high) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
           std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(high))} << 16;
  }
  static __m128i equal_to(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
  // Bytes from `lo` to `hi` as unsigned numbers: those below `lo` wrap above the range.
  static __m128i in_range(__m128i bytes, char lo, char hi) {
    const __m128i above = _mm_subs_epu8(_mm_sub_epi8(bytes, _mm_set1_epi8(lo)),
                                        _mm_set1_epi8(static_cast<char>(hi - lo)));
    return _mm_cmpeq_epi8(above, _mm_setzero_si128());
  }
  // A-Z, a-z, 0-9, '_' and '-': setting bit 5 maps upper-case letters onto lower-case ones
  // and no other byte onto a letter.
  static __m128i key_bytes(__m128i bytes) {
    const __m128i letters = in_range(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z');
    return _mm_or_si128(_mm_or_si128(letters, in_range(bytes, '0', '9')),
                        _mm_or_si128(equal_to(bytes, '_'), equal_to(bytes, '-')));
  }
  static __m128i blank_bytes(__m128i bytes) {
    return _mm_or_si128(equal_to(bytes, ' '), equal_to(bytes, '\t'));
  }
  // The masks have no bit from `size` on, so the run stops there at the latest.
  static unsigned run_end(std::uint64_t mask, unsigned from) {
    return from + static_cast<unsigned>(__builtin_ctzll(~(mask >> from)));
  }
  static bool has(std::uint64_t mask, unsigned at) { return ((mask >> at) & 1) != 0; }

  std::uint64_t key_;
  std::uint64_t blank_;
  std::uint64_t digit_;
  std::uint64_t equals_;
  std::uint64_t line_feed_;
  std::uint64_t carriage_return_;
};

}  // namespace toml::detail

#endif
