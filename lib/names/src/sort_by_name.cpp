#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "names/named_values.h"

namespace names {
namespace {

// Sorting compares names through their offsets, a cache miss each in a large list;
// instead each name's first 16 bytes become two big-endian words in a small record that
// sorts on integers, and only names that agree on those words are looked up.
constexpr std::size_t word_bytes = 8;
constexpr std::size_t prefix_bytes = 2 * word_bytes;

struct SortKey {
  std::uint64_t high;
  std::uint64_t low;
  std::uint32_t offset;
  std::uint32_t size;
  std::uint32_t value;
};

std::uint64_t big_endian_word(std::string_view name, std::size_t offset) {
  std::uint64_t word = 0;
  for (std::size_t i = offset; i < offset + word_bytes; ++i) {
    word <<= 8;
    if (i < name.size()) word |= static_cast<unsigned char>(name[i]);
  }
  return word;
}

}  // namespace

void NamedValues::sort_by_name() {
  std::vector<SortKey, base::LargeBlockAllocator<SortKey>> keys;
  keys.reserve(slots_.size());
  for (const Slot& slot : slots_) {
    const std::string_view text = name(slot);
    keys.push_back({big_endian_word(text, 0), big_endian_word(text, word_bytes), slot.offset,
                    slot.size, slot.value});
  }

  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    // Equal prefixes: a name that ends within them is a prefix of the other name.
    if (a.size <= prefix_bytes || b.size <= prefix_bytes) return a.size < b.size;
    // char_traits<char> orders bytes as unsigned.
    return name({a.offset, a.size, a.value}).substr(prefix_bytes) <
           name({b.offset, b.size, b.value}).substr(prefix_bytes);
  });

  for (std::size_t i = 0; i < keys.size(); ++i) {
    slots_[i] = {keys[i].offset, keys[i].size, keys[i].value};
  }
}

}  // namespace names
