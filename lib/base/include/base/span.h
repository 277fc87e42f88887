// Span: a range of byte offsets [begin, end) into a text.
#pragma once

#include <cstddef>

namespace base {

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const Span&, const Span&) = default;
};

}  // namespace base
