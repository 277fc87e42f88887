#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/large_memory.h"
#include "names/named_values.h"
#include "test_support/limited_child.h"

namespace {

using namespace std::string_view_literals;

// Names inside the source stay its ranges and others are copied; both read back,
// survive a move of the list, and a copy changes apart from its original.
TEST(NamedValues, KeepsSourceRangesAndCopiesOtherNames) {
  names::NamedValues list(*base::LargeBuffer::copy_of("a = 1\nb = 2\n"));
  const std::string_view source = list.source();
  list.push_back(source.substr(0, 1), 1);
  list.push_back("escaped"sv, 2);
  list.push_back(source.substr(6, 1), 3);
  list.push_back({}, 4);
  const names::NamedValues want = {{"a", 1}, {"escaped", 2}, {"b", 3}, {"", 4}};
  EXPECT_EQ(list, want);
  EXPECT_EQ(list[0].name.data(), source.data());
  EXPECT_EQ(list[2].name.data(), source.data() + 6);

  names::NamedValues copy = list;
  copy.to_ascii_upper();
  EXPECT_EQ(list, want);
  EXPECT_EQ(copy, (names::NamedValues{{"A", 1}, {"ESCAPED", 2}, {"B", 3}, {"", 4}}));

  const names::NamedValues moved = std::move(list);
  EXPECT_EQ(moved.source().data(), source.data());
  EXPECT_EQ(moved, want);
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}
  std::uint32_t below(std::uint32_t n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((state_ >> 33) % n);
  }

 private:
  std::uint64_t state_;
};

// Packing moves the names that lie in order in the source to its front and leaves every
// name and value as it was; names out of order or sharing bytes leave the source alone.
TEST(NamedValues, PacksNamesThatLieInOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // of the source, in push order
    bool packs;
  };
  const std::string text = "alpha = 1\nbeta = 2\n\"q\" = 3\ngamma_sixteen_bytes_long = 4\nz";
  const Case cases[] = {
      {"in order, the last name at the very end", {{0, 5}, {10, 4}, {27, 24}, {56, 1}}, true},
      {"adjacent names", {{0, 2}, {2, 3}, {5, 1}}, true},
      {"out of order", {{10, 4}, {0, 5}}, false},
      {"one range twice", {{0, 5}, {0, 5}}, false},
      {"overlapping", {{0, 5}, {3, 4}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    names::NamedValues list(*base::LargeBuffer::copy_of(text));
    std::vector<std::pair<std::string, std::uint32_t>> want;
    std::string in_source;
    std::uint32_t value = 0;
    for (const auto& [at, size] : c.ranges) {
      list.push_back(list.source().substr(at, size), ++value);
      want.emplace_back(text.substr(at, size), value);
      in_source += text.substr(at, size);
      list.push_back("copied", ++value);
      want.emplace_back("copied", value);
      list.push_back({}, ++value);
      want.emplace_back("", value);
    }
    list.pack_names();
    EXPECT_EQ(list.source(), c.packs ? in_source : text);
    list.to_ascii_upper();
    std::vector<std::pair<std::string, std::uint32_t>> got;
    for (const names::NamedValue v : list) got.emplace_back(std::string(v.name), v.value);
    for (auto& [name, v] : want) {
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(got, want);
  }
}

// A large source packed gives back its room past the names, and the list still sorts.
TEST(NamedValues, PackedLargeSourceShrinksAndSorts) {
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::uint32_t i = 0; text.size() < 3 * base::huge_page_bytes; ++i) {
    const std::string name = "metric_" + std::to_string(i * 7919U % 100003U);
    ranges.emplace_back(text.size(), name.size());
    text += name + " = " + std::to_string(i) + "\n";
  }
  names::NamedValues list(*base::LargeBuffer::copy_of(text));
  std::vector<std::string> want;
  for (const auto& [at, size] : ranges) {
    list.push_back(list.source().substr(at, size), 0);
    want.push_back(text.substr(at, size));
  }
  list.pack_names();
  std::size_t names_bytes = 0;
  for (const std::string& name : want) names_bytes += name.size();
  EXPECT_EQ(list.source().size(), names_bytes);
  list.sort_by_name();
  std::sort(want.begin(), want.end());
  std::vector<std::string> got;
  for (const names::NamedValue v : list) got.emplace_back(v.name);
  EXPECT_TRUE(got == want);
}

// `count` names whose bytes come from `alphabet`, of a length from `min_size` on, each
// made of `stem` and a random tail.
std::vector<std::string> generated_names(std::size_t count, std::string_view stem,
                                         std::string_view alphabet, std::uint32_t min_size,
                                         std::uint32_t spread, std::uint64_t seed) {
  Generator random(seed);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name(stem);
    const std::uint32_t size = min_size + random.below(spread);
    while (name.size() < size)
      name += alphabet[random.below(static_cast<std::uint32_t>(alphabet.size()))];
    out.push_back(std::move(name));
  }
  return out;
}

// A long list whose names lie in its source, are copied, or are empty sorts into a source
// of its own, which holds every name in order and is upper-cased as one run of bytes.
TEST(NamedValues, SortedListOwnsItsNamesInOrder) {
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::uint32_t i = 0; i < 3000; ++i) {
    const std::string name = "m" + std::to_string(i * 7919U % 3001U);
    ranges.emplace_back(text.size(), name.size());
    text += name + " = 1\n";
  }
  names::NamedValues list(*base::LargeBuffer::copy_of(text));
  std::vector<std::pair<std::string, std::uint32_t>> want;
  std::uint32_t value = 0;
  for (const auto& [at, size] : ranges) {
    list.push_back(list.source().substr(at, size), ++value);
    want.emplace_back(text.substr(at, size), value);
    if (value % 7 == 0) {
      const std::string escaped = "q\"" + std::to_string(value);
      list.push_back(escaped, ++value);
      want.emplace_back(escaped, value);
      list.push_back({}, ++value);
      want.emplace_back("", value);
    }
  }
  list.sort_by_name();
  list.to_ascii_upper();
  std::vector<std::pair<std::string, std::uint32_t>> got;
  std::string in_order;
  for (const names::NamedValue v : list) {
    got.emplace_back(std::string(v.name), v.value);
    in_order += v.name;
  }
  for (auto& [name, v] : want) {
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));
  EXPECT_EQ(list.source(), in_order);
  // The empty names come in any order, each with its own value.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_TRUE(got == want);
}

// Under a tight limit on address space a long list is sorted all the same: the sort's
// pairs and scratch fit in little more than the list itself.
TEST(NamedValues, SortsALongListInLittleMemory) {
  const std::vector<std::string> names = generated_names(100000, "", "xyz_09", 4, 12, 10);
  names::NamedValues list;
  for (const std::string& name : names) list.push_back(name, 0);
  std::vector<std::string> want = names;
  std::sort(want.begin(), want.end());
  const std::string outcome = test_support::run_with_memory_limit(std::size_t{7} << 20, [&] {
    list.sort_by_name();
    std::size_t i = 0;
    for (const names::NamedValue v : list) {
      if (v.name != want[i++]) return std::string("out of order at ") + std::to_string(i - 1);
    }
    return std::string("sorted");
  });
  EXPECT_EQ(outcome, "sorted");
}

// The sort against std::sort of the same names as strings (which compare bytes as
// unsigned): the names must come out in the same order, each with its own value.
TEST(NamedValues, SortByNameAgreesWithStringSort) {
  const std::string_view bytes{
      "\0\x01"
      "aAzZ_-09\x7F\x80\xBF\xC0\xFF",
      15};
  struct Case {
    const char* name;
    std::vector<std::string> names;
  };
  std::vector<std::string> prefixes_of_one_another;
  for (std::size_t n = 0; n <= 40; ++n) prefixes_of_one_another.emplace_back(n, 'k');
  for (std::size_t n = 0; n <= 40; ++n) prefixes_of_one_another.emplace_back(n, '\xFF');
  std::vector<std::string> with_repeats = generated_names(3000, "", "ab", 0, 4, 7);
  const Case cases[] = {
      {"empty list", {}},
      {"one name", {"only"}},
      {"short names over all kinds of bytes", generated_names(5000, "", bytes, 0, 12, 1)},
      {"equal sixteen-byte prefixes", generated_names(5000, "sixteen-byte-pfx", bytes, 16, 6, 2)},
      {"equal prefixes past sixteen bytes",
       generated_names(5000, "a-common-stem-of-27-bytes--", "xy\x80", 27, 3, 3)},
      {"equal prefixes past thirty-two bytes",
       generated_names(5000, "a-stem-that-runs-to-thirty-five--", "xy\x80", 33, 8, 6)},
      {"names around sixteen and thirty-two bytes", generated_names(8000, "", "a\x80", 14, 21, 7)},
      {"names around eight and sixteen bytes", generated_names(8000, "", "a\x80", 6, 13, 4)},
      {"many names in few buckets", generated_names(60000, "m", "aB\xC3", 1, 20, 5)},
      // Parts larger than the scratch are distributed in place: a list of few first
      // bytes, and one whose names all share their first bytes.
      {"long parts of few first bytes", generated_names(150000, "", "ab_C\x80", 6, 14, 8)},
      {"a long list with one stem", generated_names(100000, "metric_", "0123456789", 10, 4, 9)},
      {"prefixes of one another", prefixes_of_one_another},
      {"repeated names", with_repeats},
      // Sorted names are written over the sort's own pairs: names far longer than a pair
      // must not overrun the ones still unread.
      {"names far beyond twenty bytes", generated_names(4000, "", "ab\x80", 1, 400, 11)},
      {"long names among short ones", generated_names(20000, "", "a\xF0", 1, 90, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    names::NamedValues list;
    std::vector<std::pair<std::string, std::uint32_t>> want;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      list.push_back(c.names[i], static_cast<std::uint32_t>(i));
      want.emplace_back(c.names[i], static_cast<std::uint32_t>(i));
    }
    list.sort_by_name();
    std::vector<std::string> got_names;
    std::vector<std::pair<std::string, std::uint32_t>> got;
    for (const names::NamedValue v : list) {
      got_names.emplace_back(v.name);
      got.emplace_back(std::string(v.name), v.value);
    }
    std::vector<std::string> want_names = c.names;
    std::sort(want_names.begin(), want_names.end());
    EXPECT_TRUE(got_names == want_names);
    // A long sorted list holds its names one after another in its order.
    if (c.names.size() >= 1000) {
      std::string in_order;
      for (const std::string& name : want_names) in_order += name;
      EXPECT_TRUE(list.source() == in_order);
      std::size_t at = 0;
      bool laid_out = true;
      for (const names::NamedValue v : list) {
        if (v.name.empty()) continue;
        laid_out = laid_out && v.name.data() == list.source().data() + at;
        at += v.name.size();
      }
      EXPECT_TRUE(laid_out);
    }
    // Equal names may come in any order, but each keeps its own value.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_TRUE(got == want);
  }
}

}  // namespace
