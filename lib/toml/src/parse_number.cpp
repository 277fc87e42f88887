// The bare-word values: booleans, integers, floats and the four date-time forms.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "parser.h"

namespace toml::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The characters a number or date-time can be written with; a value is read as one such
// word, so that "12abc" is one bad integer rather than an integer and a stray "abc".
bool is_word_char(char c) {
  return is_digit(c) || is_alpha(c) || c == '_' || c == '+' || c == '-' || c == '.' || c == ':';
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

bool is_digit_in(char c, int base) { return digit_value(c) < base; }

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

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return days[month - 1];
}

}  // namespace

Parser::Result<Value> Parser::parse_bare_value() {
  const std::size_t begin = pos_;
  const std::size_t size = text_.size();
  std::size_t end = begin;
  while (end < size && is_word_char(text_[end])) ++end;
  if (end == begin) return fail_at(Construct::None, pos_, {Expected::Value});
  // RFC 3339 allows a space between date and time: "1979-05-27 07:32:00".
  if (end - begin == 10 && text_[begin + 4] == '-' && is_digit(text_[begin]) &&
      char_at(end) == ' ' && is_digit(char_at(end + 1)) && is_digit(char_at(end + 2)) &&
      char_at(end + 3) == ':') {
    end += 1;
    while (end < size && is_word_char(text_[end])) ++end;
  }
  pos_ = end;
  const std::string_view word = text_.substr(begin, end - begin);
  const base::Span span{begin, end};
  if (word == "true") return Builder::boolean_value(true, span);
  if (word == "false") return Builder::boolean_value(false, span);
  const char first = word[0];
  if (is_alpha(first) && word != "inf" && word != "nan") {
    if (first == 't' || first == 'T') return fail(Construct::Boolean, span, {Expected::True});
    if (first == 'f' || first == 'F') return fail(Construct::Boolean, span, {Expected::False});
    return fail(Construct::String, span, {Expected::Quote, Expected::Apostrophe}, Cause::NotAValue);
  }
  const auto digits = [&](std::size_t n) {
    return word.size() > n &&
           std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(n), is_digit);
  };
  if (digits(2) && word[2] == ':') return parse_local_time(begin, end);
  if (digits(4) && word[4] == '-') return parse_date_time(begin, end);
  return parse_number(begin, end);
}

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
        return fail(construct, {i, i + 1}, {}, Cause::MisplacedUnderscore);
      }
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
  if (rest.size() >= 2 && rest[0] == '0' && is_alpha(rest[1]) && rest[1] != 'e' && rest[1] != 'E') {
    const char prefix = rest[1];
    const int base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 0;
    if (base == 0) {
      const bool upper = prefix == 'X' || prefix == 'O' || prefix == 'B';
      return fail(Construct::Integer, {i, i + 2},
                  upper ? std::initializer_list<Expected>{}
                        : std::initializer_list<Expected>{Expected::Digit},
                  upper ? Cause::UpperCasePrefix : Cause::None);
    }
    if (i != begin) return fail(Construct::Integer, {begin, i}, {}, Cause::SignedPrefix);
    auto digits_end = scan_digits(i + 2, end, base, Construct::Integer);
    if (!digits_end) return Failure(std::move(digits_end).error());
    if (*digits_end != end) return fail_at(Construct::Integer, *digits_end, {digit_item(base)});
    std::uint64_t magnitude = 0;
    for (std::size_t k = i + 2; k < end; ++k) {
      if (text_[k] == '_') continue;
      const auto digit = static_cast<std::uint64_t>(digit_value(text_[k]));
      if (magnitude > (std::uint64_t{INT64_MAX} - digit) / static_cast<std::uint64_t>(base)) {
        return fail_fixed(ParseError::Kind::OutOfRange, span);
      }
      magnitude = magnitude * static_cast<std::uint64_t>(base) + digit;
    }
    return Builder::integer_value(static_cast<std::int64_t>(magnitude), span);
  }
  const bool is_float = rest.find_first_of(".eE") != std::string_view::npos;
  const Construct construct = is_float ? Construct::Float : Construct::Integer;
  if (char_at(i) == '0' && i + 1 < end && (is_digit(text_[i + 1]) || text_[i + 1] == '_')) {
    return fail(construct, {i, i + 1}, {}, Cause::LeadingZero);
  }
  auto int_end = scan_digits(i, end, 10, construct);
  if (!int_end) return Failure(std::move(int_end).error());
  if (!is_float) {
    if (*int_end != end) return fail_at(Construct::Integer, *int_end, {Expected::Digit});
    return parse_integer(begin, end, i, minus);
  }
  std::size_t j = *int_end;
  if (char_at(j) == '.' && j < end) {
    auto frac_end = scan_digits(j + 1, end, 10, Construct::Float);
    if (!frac_end) return Failure(std::move(frac_end).error());
    j = *frac_end;
  }
  if (j < end && (text_[j] == 'e' || text_[j] == 'E')) {
    ++j;
    if (j < end && (text_[j] == '+' || text_[j] == '-')) ++j;
    auto exp_end = scan_digits(j, end, 10, Construct::Float);
    if (!exp_end) return Failure(std::move(exp_end).error());
    j = *exp_end;
  }
  if (j != end) return fail_at(Construct::Float, j, {Expected::Digit});
  return parse_float(begin, end, i);
}

Parser::Result<Value> Parser::parse_integer(std::size_t begin, std::size_t end, std::size_t digits,
                                            bool minus) {
  // Two's complement reaches one further below zero than above it.
  const std::uint64_t limit = minus ? std::uint64_t{1} << 63 : std::uint64_t{INT64_MAX};
  std::uint64_t magnitude = 0;
  for (std::size_t k = digits; k < end; ++k) {
    if (text_[k] == '_') continue;
    const auto digit = static_cast<std::uint64_t>(text_[k] - '0');
    if (magnitude > (limit - digit) / 10) {
      return fail_fixed(ParseError::Kind::OutOfRange, {begin, end});
    }
    magnitude = magnitude * 10 + digit;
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
  if (text_[begin] == '-') number_ += '-';
  for (std::size_t k = digits; k < end; ++k) {
    if (text_[k] != '_') number_ += text_[k];
  }
  double number = 0;
  const char* last = number_.data() + number_.size();
  const auto [ptr, ec] = std::from_chars(number_.data(), last, number);
  if (ec == std::errc::result_out_of_range) {
    // Too small to represent reads as zero; too large is an error. The magnitude is
    // 10^(digits before the point, less leading zeros, plus the exponent) at most.
    long magnitude = 0;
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
    constexpr long exponent_bound = 1L << 40;
    long exponent = 0;
    if (k < number_.size()) {
      const char* e = number_.data() + k + 1;
      if (*e == '+') ++e;
      if (std::from_chars(e, last, exponent).ec == std::errc::result_out_of_range) {
        exponent = *e == '-' ? -exponent_bound : exponent_bound;
      }
      exponent = std::clamp(exponent, -exponent_bound, exponent_bound);
    }
    if (magnitude + exponent > 0) return fail_fixed(ParseError::Kind::OutOfRange, {begin, end});
    number = number_[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc() || ptr != last) {
    return fail(Construct::Float, {begin, end}, {});
  }
  return Builder::float_value(number, {begin, end});
}

Parser::Result<void> Parser::expect_char(std::size_t at, std::size_t end, char c, Expected item) {
  if (at >= end || text_[at] != c) return fail_at(Construct::DateTime, at, {item});
  return {};
}

Parser::Result<int> Parser::parse_two_digits(std::size_t at, std::size_t end, int max,
                                             Cause range) {
  for (std::size_t k = at; k < at + 2; ++k) {
    if (k >= end || !is_digit(text_[k])) return fail_at(Construct::DateTime, k, {Expected::Digit});
  }
  const int value = (text_[at] - '0') * 10 + (text_[at + 1] - '0');
  if (value > max) return fail(Construct::DateTime, {at, at + 2}, {}, range);
  return value;
}

Parser::Result<std::size_t> Parser::parse_time(std::size_t at, std::size_t end,
                                               DateTimeFields& fields) {
  auto hour = parse_two_digits(at, end, 23, Cause::HourRange);
  if (!hour) return Failure(std::move(hour).error());
  auto colon = expect_char(at + 2, end, ':', Expected::Colon);
  if (!colon) return Failure(std::move(colon).error());
  auto minute = parse_two_digits(at + 3, end, 59, Cause::MinuteRange);
  if (!minute) return Failure(std::move(minute).error());
  colon = expect_char(at + 5, end, ':', Expected::Colon);
  if (!colon) return Failure(std::move(colon).error());
  // 60 is a leap second, which RFC 3339 allows.
  auto second = parse_two_digits(at + 6, end, 60, Cause::SecondRange);
  if (!second) return Failure(std::move(second).error());
  fields.time = {*hour, *minute, *second, 0};
  std::size_t i = at + 8;
  if (i < end && text_[i] == '.') {
    ++i;
    if (i >= end || !is_digit(text_[i])) return fail_at(Construct::DateTime, i, {Expected::Digit});
    // Digits past nanoseconds are dropped, as TOML allows.
    std::uint32_t scale = 100'000'000;
    for (; i < end && is_digit(text_[i]); ++i) {
      fields.time.nanosecond += static_cast<std::uint32_t>(text_[i] - '0') * scale;
      scale /= 10;
    }
  }
  return i;
}

Parser::Result<Value> Parser::parse_local_time(std::size_t begin, std::size_t end) {
  DateTimeFields fields;
  auto next = parse_time(begin, end, fields);
  if (!next) return Failure(std::move(next).error());
  if (*next != end) return fail_at(Construct::DateTime, *next, {});
  return Builder::date_time_value(ValueKind::LocalTime, fields, {begin, end});
}

Parser::Result<Value> Parser::parse_date_time(std::size_t begin, std::size_t end) {
  DateTimeFields fields;
  for (std::size_t k = begin; k < begin + 4; ++k) {
    if (!is_digit(text_[k])) return fail_at(Construct::DateTime, k, {Expected::Digit});
  }
  const int year = (text_[begin] - '0') * 1000 + (text_[begin + 1] - '0') * 100 +
                   (text_[begin + 2] - '0') * 10 + (text_[begin + 3] - '0');
  auto month = parse_two_digits(begin + 5, end, 12, Cause::MonthRange);
  if (!month) return Failure(std::move(month).error());
  if (*month == 0) return fail(Construct::DateTime, {begin + 5, begin + 7}, {}, Cause::MonthRange);
  auto hyphen = expect_char(begin + 7, end, '-', Expected::Hyphen);
  if (!hyphen) return Failure(std::move(hyphen).error());
  auto day = parse_two_digits(begin + 8, end, 31, Cause::DayRange);
  if (!day) return Failure(std::move(day).error());
  if (*day == 0 || *day > days_in_month(year, *month)) {
    return fail(Construct::DateTime, {begin + 8, begin + 10}, {}, Cause::DayRange);
  }
  fields.date = {year, *month, *day};
  std::size_t i = begin + 10;
  const base::Span span{begin, end};
  if (i == end) return Builder::date_time_value(ValueKind::LocalDate, fields, span);
  if (text_[i] != 'T' && text_[i] != 't' && text_[i] != ' ') {
    return fail_at(Construct::DateTime, i, {Expected::TimeSeparator});
  }
  auto time_end = parse_time(i + 1, end, fields);
  if (!time_end) return Failure(std::move(time_end).error());
  i = *time_end;
  if (i == end) return Builder::date_time_value(ValueKind::LocalDateTime, fields, span);
  if (text_[i] == 'Z' || text_[i] == 'z') {
    ++i;
  } else if (text_[i] == '+' || text_[i] == '-') {
    const int sign = text_[i] == '-' ? -1 : 1;
    auto hours = parse_two_digits(i + 1, end, 23, Cause::OffsetRange);
    if (!hours) return Failure(std::move(hours).error());
    auto colon = expect_char(i + 3, end, ':', Expected::Colon);
    if (!colon) return Failure(std::move(colon).error());
    auto minutes = parse_two_digits(i + 4, end, 59, Cause::OffsetRange);
    if (!minutes) return Failure(std::move(minutes).error());
    fields.offset_minutes = sign * (*hours * 60 + *minutes);
    i += 6;
  } else {
    return fail_at(Construct::DateTime, i, {Expected::Offset});
  }
  if (i != end) return fail_at(Construct::DateTime, i, {});
  return Builder::date_time_value(ValueKind::OffsetDateTime, fields, span);
}

}  // namespace toml::detail
