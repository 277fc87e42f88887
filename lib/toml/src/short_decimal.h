// The short decimal rule: a decimal integer of so few digits that it cannot overflow 64
// bits, read without the checks of the general integer rules. The parser, the plain lines
// and the rows that read their values back from the text share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace toml::detail {

inline constexpr std::size_t short_decimal_digits = 18;

// Whether `digits` (decimal digits, at least one) follow the rule: few enough, and no
// leading zero.
constexpr bool is_short_decimal(std::string_view digits) {
  return digits.size() <= short_decimal_digits && (digits[0] != '0' || digits.size() == 1);
}

// The value of `written`, a short decimal with an optional sign.
constexpr std::int64_t short_decimal_value(std::string_view written) {
  const bool minus = written[0] == '-';
  std::size_t k = minus || written[0] == '+' ? 1 : 0;
  std::uint64_t value = 0;
  for (; k < written.size(); ++k) value = value * 10 + static_cast<unsigned char>(written[k] - '0');
  const auto number = static_cast<std::int64_t>(value);
  return minus ? -number : number;
}

}  // namespace toml::detail
