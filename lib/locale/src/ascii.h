// The texts of locale names, which are ASCII by definition: case forms, runs of a class
// and comparison ignoring case.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace locale::detail {

using base::ascii::is_alnum;
using base::ascii::is_alpha;
using base::ascii::is_digit;
using base::ascii::to_lower;
using base::ascii::to_upper;

inline std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), to_lower);
  return out;
}

inline std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), to_upper);
  return out;
}

// "latn" -> "Latn"
inline std::string title(std::string_view s) {
  std::string out = lower(s);
  if (!out.empty()) out[0] = to_upper(out[0]);
  return out;
}

template <class Pred>
bool all_of(std::string_view s, Pred pred) {
  return std::all_of(s.begin(), s.end(), pred);
}

// `s` has between `min` and `max` characters, all satisfying `pred`.
template <class Pred>
bool run_of(std::string_view s, std::size_t min, std::size_t max, Pred pred) {
  return s.size() >= min && s.size() <= max && all_of(s, pred);
}

inline bool is_alpha_run(std::string_view s, std::size_t min, std::size_t max) {
  return run_of(s, min, max, is_alpha);
}

// tag + "-" + subtag, appended in place.
inline void append_subtag(std::string& tag, std::string_view subtag) {
  tag += '-';
  tag += subtag;
}

inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return to_lower(x) == to_lower(y);
         });
}

}  // namespace locale::detail
