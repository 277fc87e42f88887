#include "metric_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ascii_case.h"

namespace license {
namespace {

// Sorting the metrics themselves moves 40-byte strings around and compares through
// them; instead each name's first 16 bytes become two big-endian words in a small
// record that sorts on integers. A name that fits the words is written back from them,
// so the records are all the sort touches; only longer names are looked up.
constexpr std::size_t word_bytes = 8;
constexpr std::size_t prefix_bytes = 2 * word_bytes;
// Names up to this length are rebuilt from the words; std::string keeps them inline.
constexpr std::size_t rebuilt_bytes = 15;

struct SortKey {
  std::uint64_t high;
  std::uint64_t low;
  std::uint32_t size;
  std::uint32_t limit;
  std::uint32_t long_index;  // into the names moved aside, when size > rebuilt_bytes
};

std::uint64_t big_endian_word(std::string_view name, std::size_t offset) {
  std::uint64_t word = 0;
  for (std::size_t i = offset; i < offset + word_bytes; ++i) {
    word <<= 8;
    if (i < name.size()) word |= static_cast<unsigned char>(name[i]);
  }
  return word;
}

void write_word(std::uint64_t word, char* out) {
  for (std::size_t i = 0; i < word_bytes; ++i) {
    out[i] = static_cast<char>(static_cast<unsigned char>(word >> (8 * (word_bytes - 1 - i))));
  }
}

}  // namespace

void upper_case_and_sort_metrics(MetricList& metrics) {
  std::vector<SortKey, base::LargeBlockAllocator<SortKey>> keys;
  keys.reserve(metrics.size());
  std::vector<std::string, base::LargeBlockAllocator<std::string>> long_names;
  for (LicenseMetric& metric : metrics) {
    to_ascii_upper(metric.name);
    SortKey key{big_endian_word(metric.name, 0), big_endian_word(metric.name, word_bytes),
                static_cast<std::uint32_t>(metric.name.size()), metric.limit, 0};
    if (metric.name.size() > rebuilt_bytes) {
      key.long_index = static_cast<std::uint32_t>(long_names.size());
      long_names.push_back(std::move(metric.name));
    }
    keys.push_back(key);
  }

  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    // Equal prefixes: a name that ends within them is a prefix of the other name.
    if (a.size <= prefix_bytes || b.size <= prefix_bytes) return a.size < b.size;
    // std::string compares through char_traits<char>, which orders bytes as unsigned.
    return long_names[a.long_index].compare(prefix_bytes, std::string::npos,
                                            long_names[b.long_index], prefix_bytes,
                                            std::string::npos) < 0;
  });

  for (std::size_t i = 0; i < keys.size(); ++i) {
    const SortKey& key = keys[i];
    LicenseMetric& slot = metrics[i];
    slot.limit = key.limit;
    if (key.size > rebuilt_bytes) {
      slot.name = std::move(long_names[key.long_index]);
    } else {
      char bytes[prefix_bytes];
      write_word(key.high, bytes);
      write_word(key.low, bytes + word_bytes);
      slot.name.assign(bytes, key.size);
    }
  }
}

}  // namespace license
