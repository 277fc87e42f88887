// The bare-word values: booleans, integers and floats; date-times are told apart here.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "char_class.h"
#include "parser.h"

namespace toml::detail {
namespace {

// The characters a number or date-time can be written with; a value is read as one such
// word, so that "12abc" is one bad integer rather than an integer and a stray "abc".
constexpr auto word_chars = byte_table([](char c) {
  // Letters are included so that "inf", "true", "0x1F", "1e5" and "1979-05-27T07:32:00Z" are each
  // read as one word.
  return is_digit(c) || is_alpha(c) || c == '_' || c == '+' || c == '-' || c == '.' || c == ':';
});

// The index goes through unsigned char so that bytes at or above 0x80 do not index with a negative
// value.
bool is_word_char(char c) { return word_chars[static_cast<unsigned char>(c)]; }

bool is_digit_in(char c, int base) { return digit_value(c) < base; }

// Any base other than 16, 8 or 2 is reported as expecting a decimal digit.
Expected digit_item(int base) {
  switch (base) {
    case 16:
      return Expected::HexDigit;
    case 8:
      return Expected::OctalDigit;
    case 2:
      return Expected::BinaryDigit;
    default:
      return Expected::Digit;
  }
}

// The value of checked digits and underscores in `base`; false when it passes 64 bits.
bool accumulate(std::string_view text, std::size_t from, std::size_t end, int base,
                std::uint64_t& out) {
  std::uint64_t magnitude = 0;
  for (std::size_t k = from; k < end; ++k) {
    // Underscores are skipped. The digits themselves are not checked here, so callers run
    // scan_digits over the range first.
    if (text[k] == '_') continue;
    const auto digit = static_cast<std::uint64_t>(digit_value(text[k]));
    // The multiply and the add are each checked for wraparound. For example,
    // "18446744073709551616" reaches 1844674407370955161 × 10 = 18446744073709551610, and adding 6
    // passes 2^64 − 1, so the call returns false.
    if (__builtin_mul_overflow(magnitude, static_cast<std::uint64_t>(base), &magnitude) ||
        __builtin_add_overflow(magnitude, digit, &magnitude)) {
      return false;
    }
  }
  // out is written only on success.
  out = magnitude;
  return true;
}

}  // namespace

// The word is read first, then the code tries the decimal fast path, widens a date followed by a
// space into the date-time, and dispatches. Exact true/false become booleans, other words starting
// with a letter fail, "HH:" goes to a local time, "YYYY-" goes to a date or date-time, and the
// rest goes to parse_number.
Parser::Result<Value> Parser::parse_bare_value() {
  const std::size_t begin = pos_;
  const std::size_t size = text_.size();
  std::size_t end = begin;
  bool digits_only = true;
  while (end < size && is_word_char(text_[end])) {
    // digits_only stays true only while every character is a decimal digit, which decides whether
    // the fast path is tried.
    digits_only = digits_only && is_digit(text_[end]);
    ++end;
  }
  // An empty word means the character at pos_ cannot start a value, for example '=' or a stray
  // ','.
  if (end == begin) return fail_at(Construct::None, pos_, {Expected::Value});
  // The common case, a short unsigned decimal integer, needs none of the checks below.
  std::int64_t number = 0;
  // When read_short_decimal declines, the word falls through to the full rules below.
  if (digits_only && read_short_decimal(begin, end, number)) {
    pos_ = end;
    return Builder::integer_value(number, {begin, end});
  }
  // RFC 3339 allows a space between date and time: "1979-05-27 07:32:00".
  if (end - begin == 10 && text_[begin + 4] == '-' && is_digit(text_[begin]) &&
      char_at(end) == ' ' && is_digit(char_at(end + 1)) && is_digit(char_at(end + 2)) &&
      char_at(end + 3) == ':') {
    // For "1979-05-27 07:32:00", the ten-character date is followed by a space, two digits and
    // ':', so end moves past the space and the loop reads "07:32:00" into the same word.
    end += 1;
    while (end < size && is_word_char(text_[end])) ++end;
  }
  pos_ = end;
  const std::string_view word = text_.substr(begin, end - begin);
  const base::Span span{begin, end};
  if (word == "true") return Builder::boolean_value(true, span);
  if (word == "false") return Builder::boolean_value(false, span);
  const char first = word[0];
  // "inf" and "nan" go on to parse_number, and a signed "+inf" starts with '+' so it never reaches
  // this test. "True" fails as a boolean expecting true, while a word like "yes" fails suggesting
  // quotes.
  if (is_alpha(first) && word != "inf" && word != "nan") {
    if (first == 't' || first == 'T') return fail(Construct::Boolean, span, {Expected::True});
    if (first == 'f' || first == 'F') return fail(Construct::Boolean, span, {Expected::False});
    return fail(Construct::String, span, {Expected::Quote, Expected::Apostrophe},
                Reason::NotAValue);
  }
  // digits(n) checks that the word is longer than n, so word[n] can be read safely, and that its
  // first n characters are decimal digits.
  const auto digits = [&](std::size_t n) {
    return word.size() > n &&
           std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(n), is_digit);
  };
  // A signed word such as "-1979" has a sign first, so it skips both tests and is read as a
  // number.
  if (digits(2) && word[2] == ':') return parse_local_time(begin, end);
  if (digits(4) && word[4] == '-') return parse_date_time(begin, end);
  return parse_number(begin, end);
}

// A digit of the base must come first. Each underscore must sit between two digits, so "1__2",
// "1_" and "_1" all fail. The function returns the index of the first character past the run and
// leaves it to the caller to judge what follows.
Parser::Result<std::size_t> Parser::scan_digits(std::size_t at, std::size_t end, int base,
                                                Construct construct) {
  if (at >= end || !is_digit_in(text_[at], base)) {
    return fail_at(construct, at, {digit_item(base)});
  }
  std::size_t i = at + 1;
  while (i < end) {
    if (is_digit_in(text_[i], base)) {
      ++i;
    } else if (text_[i] == '_') {
      if (i + 1 >= end || !is_digit_in(text_[i + 1], base)) {
        return fail(construct, {i, i + 1}, {}, Reason::MisplacedUnderscore);
      }
      // This skips the underscore together with the digit already checked after it.
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

Parser::Result<Value> Parser::parse_number(std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  const bool minus = text_[i] == '-';
  if (text_[i] == '+' || text_[i] == '-') ++i;
  const std::string_view rest = text_.substr(i, end - i);
  const base::Span span{begin, end};
  if (rest == "inf") {
    return Builder::float_value(
        minus ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity(),
        span);
  }
  if (rest == "nan") {
    return Builder::float_value(
        std::copysign(std::numeric_limits<double>::quiet_NaN(), minus ? -1.0 : 1.0), span);
  }
  // Only a letter after a leading '0' means a prefix. 'e' and 'E' are excluded so that "0e5" is
  // read as a float. "0x", "0o" and "0b" choose a base, an upper-case prefix such as "0X" gets its
  // own reason, and any other letter, as in "0z", is reported as expecting a digit.
  if (rest.size() >= 2 && rest[0] == '0' && is_alpha(rest[1]) && rest[1] != 'e' && rest[1] != 'E') {
    const char prefix = rest[1];
    const int base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 0;
    if (base == 0) {
      const bool upper = prefix == 'X' || prefix == 'O' || prefix == 'B';
      return fail(Construct::Integer, {i, i + 2},
                  upper ? std::initializer_list<Expected>{}
                        : std::initializer_list<Expected>{Expected::Digit},
                  upper ? Reason::UpperCasePrefix : Reason::None);
    }
    // A sign means i has moved past begin, and prefixed integers may not be signed, so "+0x1" is
    // rejected.
    if (i != begin) return fail(Construct::Integer, {begin, i}, {}, Reason::SignedPrefix);
    auto digits_end = scan_digits(i + 2, end, base, Construct::Integer);
    if (!digits_end) return Failure(std::move(digits_end).error());
    if (*digits_end != end) return fail_at(Construct::Integer, *digits_end, {digit_item(base)});
    std::uint64_t magnitude = 0;
    // Prefixed values must fit a non-negative int64, so "0xFFFFFFFFFFFFFFFF" fits in 64 bits but
    // is out of range.
    if (!accumulate(text_, i + 2, end, base, magnitude) || magnitude > std::uint64_t{INT64_MAX}) {
      return Failure(ParseError::out_of_range(span));
    }
    return Builder::integer_value(static_cast<std::int64_t>(magnitude), span);
  }
  // Any '.', 'e' or 'E' makes the word a float. This also decides which construct the leading-zero
  // error names.
  const bool is_float = rest.find_first_of(".eE") != std::string_view::npos;
  const Construct construct = is_float ? Construct::Float : Construct::Integer;
  // "012" and "0_1" are rejected for a leading zero, while "0", "0.5" and "0e1" pass on.
  if (char_at(i) == '0' && i + 1 < end && (is_digit(text_[i + 1]) || text_[i + 1] == '_')) {
    return fail(construct, {i, i + 1}, {}, Reason::LeadingZero);
  }
  auto int_end = scan_digits(i, end, 10, construct);
  if (!int_end) return Failure(std::move(int_end).error());
  if (!is_float) {
    if (*int_end != end) return fail_at(Construct::Integer, *int_end, {Expected::Digit});
    return parse_integer(begin, end, i, minus);
  }
  std::size_t j = *int_end;
  // A point must be followed by digits, so "1." and "1.e5" fail inside scan_digits.
  if (char_at(j) == '.' && j < end) {
    auto frac_end = scan_digits(j + 1, end, 10, Construct::Float);
    if (!frac_end) return Failure(std::move(frac_end).error());
    j = *frac_end;
  }
  // The exponent takes an optional sign and then digits, so "1e" and "1e+" fail there.
  if (j < end && (text_[j] == 'e' || text_[j] == 'E')) {
    ++j;
    if (j < end && (text_[j] == '+' || text_[j] == '-')) ++j;
    auto exp_end = scan_digits(j, end, 10, Construct::Float);
    if (!exp_end) return Failure(std::move(exp_end).error());
    j = *exp_end;
  }
  // Anything left over, such as the second '.' in "1.2.3", is reported at its position.
  if (j != end) return fail_at(Construct::Float, j, {Expected::Digit});
  return parse_float(begin, end, i);
}

// The digits are accumulated from past the sign and compared against a limit that depends on the
// sign.
Parser::Result<Value> Parser::parse_integer(std::size_t begin, std::size_t end, std::size_t digits,
                                            bool minus) {
  // Two's complement reaches one further below zero than above it.
  const std::uint64_t limit = minus ? std::uint64_t{1} << 63 : std::uint64_t{INT64_MAX};
  std::uint64_t magnitude = 0;
  if (!accumulate(text_, digits, end, 10, magnitude) || magnitude > limit) {
    return Failure(ParseError::out_of_range({begin, end}));
  }
  std::int64_t number = 0;
  if (!minus) {
    number = static_cast<std::int64_t>(magnitude);
  } else if (magnitude == std::uint64_t{1} << 63) {
    number = INT64_MIN;
  } else {
    number = -static_cast<std::int64_t>(magnitude);
  }
  return Builder::integer_value(number, {begin, end});
}

Parser::Result<Value> Parser::parse_float(std::size_t begin, std::size_t end, std::size_t digits) {
  number_.clear();
  // The '+' sign and underscores are left out of number_, because std::from_chars does not accept
  // a leading '+'. For example, "+1_000.5e3" becomes "1000.5e3".
  if (text_[begin] == '-') number_ += '-';
  for (std::size_t k = digits; k < end; ++k) {
    if (text_[k] != '_') number_ += text_[k];
  }
  double number = 0;
  const char* last = number_.data() + number_.size();
  const auto [ptr, ec] = std::from_chars(number_.data(), last, number);
  // result_out_of_range covers both overflow and underflow, so the decimal magnitude is estimated
  // to tell them apart. "12.5e400" gives 2 + 400 > 0, an error. "1e-400" gives 1 − 400 ≤ 0, which
  // becomes zero. "0.000123e-400" gives −2 from its fraction and adds −400.
  if (ec == std::errc::result_out_of_range) {
    // Too small to represent reads as zero; too large is an error. The magnitude is
    // 10^(digits before the point, less leading zeros, plus the exponent) at most.
    std::int64_t magnitude = 0;
    std::size_t k = number_[0] == '-' ? 1 : 0;
    bool leading = true;
    bool before_point = true;
    for (; k < number_.size() && number_[k] != 'e' && number_[k] != 'E'; ++k) {
      if (number_[k] == '.') {
        before_point = false;
      } else if (leading && number_[k] == '0') {
        if (!before_point) --magnitude;
      } else {
        if (leading && !before_point) ++magnitude;
        leading = false;
        if (before_point) ++magnitude;
      }
    }
    // The magnitude is bounded by the text's length (under 2^32); an exponent clamped far
    // beyond that keeps the sign of the sum and cannot overflow it.
    constexpr std::int64_t exponent_bound = std::int64_t{1} << 40;
    std::int64_t exponent = 0;
    if (k < number_.size()) {
      const char* e = number_.data() + k + 1;
      if (*e == '+') ++e;
      if (std::from_chars(e, last, exponent).ec == std::errc::result_out_of_range) {
        // An exponent too long for int64 is set to the bound carrying its sign.
        exponent = *e == '-' ? -exponent_bound : exponent_bound;
      }
      exponent = std::clamp(exponent, -exponent_bound, exponent_bound);
    }
    if (magnitude + exponent > 0) return Failure(ParseError::out_of_range({begin, end}));
    // The sign is kept, so "-1e-400" reads as -0.0.
    number = number_[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc() || ptr != last) {
    return fail(Construct::Float, {begin, end}, {});
  }
  return Builder::float_value(number, {begin, end});
}

}  // namespace toml::detail
