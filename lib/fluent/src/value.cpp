#include "fluent/value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace fluent {

void Arguments::set(std::string_view name, Value value) {
  for (auto& [key, existing] : entries_) {
    if (key == name) {
      existing = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::string(name), std::move(value));
}

const Value* Arguments::find(std::string_view name) const {
  for (const auto& [key, value] : entries_) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::string format_number(const Number& number) {
  if (!std::isfinite(number.value))
    return std::isnan(number.value) ? "NaN" : (number.value < 0 ? "-∞" : "∞");
  // Fixed notation of a double needs at most 309 integer digits plus the shortest fraction.
  std::array<char, 400> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number.value,
                                       std::chars_format::fixed);
  std::string text(buffer.data(), ec == std::errc() ? end : buffer.data());
  if (text == "-0") text = "0";
  if (number.minimum_fraction_digits > 0) {
    const std::size_t dot = text.find('.');
    const std::size_t have = dot == std::string::npos ? 0 : text.size() - dot - 1;
    if (dot == std::string::npos) text += '.';
    // A literal never asks for more digits than it had, so this stays small.
    const std::size_t wanted = std::min<std::size_t>(number.minimum_fraction_digits, 100);
    if (have < wanted) text.append(wanted - have, '0');
  }
  return text;
}

}  // namespace fluent
