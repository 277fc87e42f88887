// Values a pattern formats: strings and numbers, and the named arguments of one call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace fluent {

struct Number {
  double value = 0;
  // Fraction digits shown at least ("1.50" keeps two); a literal's own count.
  std::size_t minimum_fraction_digits = 0;
};

using Value = std::variant<std::string, Number>;

// Named arguments of a formatting call ("$name" in a pattern). Setting a name twice
// replaces the first value.
class Arguments {
 public:
  void set(std::string_view name, Value value);
  // The value of `name`, or nullptr.
  const Value* find(std::string_view name) const;
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<std::string, Value>> entries_;
};

// The number in decimal: integral values without a fraction, others in the shortest
// form that reads back the same, padded to the minimum fraction digits.
std::string format_number(const Number& number);

}  // namespace fluent
