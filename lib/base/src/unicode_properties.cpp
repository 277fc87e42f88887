/*
 * Finds, by binary search of the table sorted by first code point, the last range starting at or
 * before c; c is non-printable when no later than its last.
 */
#include "base/unicode_properties.h"

#include <algorithm>
#include <iterator>

#include "non_printable_table.h"

namespace base {

bool is_non_printable(char32_t c) noexcept {
  const auto* after = std::upper_bound(
      std::begin(non_printable_ranges), std::end(non_printable_ranges), c,
      [](char32_t value, const CodePointRange& range) { return value < range.first; });
  if (after == std::begin(non_printable_ranges)) return false;
  return c <= std::prev(after)->last;
}

}  // namespace base
