#include "base/hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

// Pairs that differ in one way each: a hash that reads too few bytes, reads past the end,
// or drops the length or the seed makes them collide.
TEST(HashBytes, TellsApartTextsThatDifferInOneWay) {
  struct Case {
    const char* name;
    std::string a;
    std::string b;
    std::uint64_t seed_a = 0;
    std::uint64_t seed_b = 0;
  };
  const Case cases[] = {
      {"empty and one zero byte", "", "\0"s},
      {"a zero byte appended", "a", "a\0"s},
      {"two and three bytes", "ab", "abb"},
      {"the middle of three bytes", "abc", "axc"},
      {"the second of four bytes", "abcd", "aXcd"},
      {"the fourth of seven bytes", "abcdefg", "abcXefg"},
      {"the first of eight bytes", "abcdefgh", "Xbcdefgh"},
      {"the ninth byte", "abcdefghi", "abcdefghX"},
      {"the eighth of eleven bytes", "abcdefghijk", "abcdefgXijk"},
      {"a word repeated once more", "12345678", "1234567812345678"},
      {"the same bytes under two seeds", "users", "users", 1, 2},
      {"the empty text under two seeds", "", "", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(base::hash_bytes(c.a, c.seed_a), base::hash_bytes(c.b, c.seed_b));
  }
}

// Every byte of every length up to three words counts, and no byte around the text does:
// the text is hashed where it lies between neighbours that change.
TEST(HashBytes, ReadsExactlyTheBytesOfTheText) {
  for (std::size_t size = 0; size <= 24; ++size) {
    SCOPED_TRACE(size);
    const std::string text(size, 'k');
    const std::uint64_t want = base::hash_bytes(text, 7);
    for (const char neighbour : {'\0', 'k', '\xFF'}) {
      const std::string around = std::string(9, neighbour) + text + std::string(9, neighbour);
      EXPECT_EQ(base::hash_bytes(std::string_view(around).substr(9, size), 7), want);
    }
    std::set<std::uint64_t> changed = {want};
    for (std::size_t i = 0; i < size; ++i) {
      std::string other = text;
      other[i] = 'K';
      changed.insert(base::hash_bytes(other, 7));
    }
    EXPECT_EQ(changed.size(), size + 1) << "a changed byte left the hash as it was";
  }
}

}  // namespace
