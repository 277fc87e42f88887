#include "base/swar.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

using base::swar::Word;

// The word whose byte i, counted from the lowest, is bytes[i].
Word word_of(const std::array<std::uint8_t, 8>& bytes) {
  Word word = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) word |= Word{bytes[i]} << (8 * i);
  return word;
}

// The high bits of the bytes at `positions`.
Word flags_at(std::initializer_list<int> positions) {
  Word flags = 0;
  for (const int i : positions) flags |= Word{0x80} << (8 * i);
  return flags;
}

TEST(Swar, FindsTheBytesOfEachClassInATableOfWords) {
  struct Case {
    std::array<std::uint8_t, 8> bytes;
    Word below_space;
    Word small_letter;
    Word non_ascii;
  };
  const Case cases[] = {
      {{0x00, 0x01, 0x7F, 0x80, 0xFF, 0x20, 0x1F, 'a'},
       flags_at({0, 1, 6}),
       flags_at({7}),
       flags_at({3, 4})},
      // The neighbours of a-z, and letters that are not small.
      {{'`', 'a', 'z', '{', 'A', 'Z', '@', '_'}, 0, flags_at({1, 2}), 0},
      // Bytes with the high bit set whose low seven bits are a letter, a zero or below 0x20.
      {{0x80, 0x00, 0x81, 0x01, 0xE1, 'a', 0xFA, 'z'},
       flags_at({1, 3}),
       flags_at({5, 7}),
       flags_at({0, 2, 4, 6})},
      {{0, 0, 0, 0, 0, 0, 0, 0}, base::swar::high_bits, 0, 0},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 0, base::swar::high_bits},
  };
  for (const Case& c : cases) {
    const Word word = word_of(c.bytes);
    SCOPED_TRACE(std::to_string(word));
    EXPECT_EQ(base::swar::bytes_below(word, 0x20), c.below_space);
    EXPECT_EQ(base::swar::bytes_in_range(word, 'a', 'z'), c.small_letter);
    EXPECT_EQ(base::swar::non_ascii_bytes(word), c.non_ascii);
  }
}

// Every byte value at every position, among neighbours that would carry or borrow into
// it if a sum spilled over: each test flags exactly the bytes its rule names.
TEST(Swar, FlagsEveryByteByItsOwnValueWhateverItsNeighbours) {
  struct Rule {
    const char* name;
    Word (*flags)(Word);
    bool (*holds)(unsigned);
  };
  const Rule rules[] = {
      {"below 0", [](Word w) { return base::swar::bytes_below(w, 0); },
       [](unsigned) { return false; }},
      {"below 1", [](Word w) { return base::swar::bytes_below(w, 1); },
       [](unsigned b) { return b < 1; }},
      {"below 0x20", [](Word w) { return base::swar::bytes_below(w, 0x20); },
       [](unsigned b) { return b < 0x20; }},
      {"below 0x80", [](Word w) { return base::swar::bytes_below(w, 0x80); },
       [](unsigned b) { return b < 0x80; }},
      {"0-9", [](Word w) { return base::swar::bytes_in_range(w, '0', '9'); },
       [](unsigned b) { return b >= '0' && b <= '9'; }},
      {"0-0x7F", [](Word w) { return base::swar::bytes_in_range(w, 0, 0x7F); },
       [](unsigned b) { return b <= 0x7F; }},
      {"non-ASCII", base::swar::non_ascii_bytes, [](unsigned b) { return b >= 0x80; }},
  };
  for (const Rule& test : rules) {
    SCOPED_TRACE(test.name);
    for (const unsigned neighbour : {0x00U, 0x01U, 0x7FU, 0x80U, 0xFFU}) {
      for (int at = 0; at < 8; ++at) {
        for (unsigned b = 0; b < 256; ++b) {
          std::array<std::uint8_t, 8> bytes;
          bytes.fill(static_cast<std::uint8_t>(neighbour));
          bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(b);
          Word want = 0;
          for (std::size_t i = 0; i < 8; ++i) {
            if (test.holds(bytes[i])) want |= Word{0x80} << (8 * i);
          }
          if (test.flags(word_of(bytes)) != want) {
            ADD_FAILURE() << "byte " << b << " at " << at << " among " << neighbour;
            return;
          }
        }
      }
    }
  }
}

TEST(Swar, BroadcastsAndLoadsInTheMachinesOrder) {
  EXPECT_EQ(base::swar::broadcast(0x2A), 0x2A2A2A2A2A2A2A2AULL);
  EXPECT_EQ(base::swar::broadcast(0), 0U);
  EXPECT_EQ(base::swar::high_bits | base::swar::low_bits, ~Word{0});
  // Unaligned, and the first byte lowest on a little-endian machine.
  const char text[] = "xabcdefgh";
  const Word word = base::swar::load(text + 1);
  if constexpr (std::endian::native == std::endian::little) {
    EXPECT_EQ(word, word_of({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  }
  char out[9] = "........";
  base::swar::store(out, word);
  EXPECT_EQ(std::string(out), "abcdefgh");
}

// The first byte the most significant, whatever the machine's order; unaligned.
TEST(Swar, LoadsBigEndianWordsOfKnownBytes) {
  struct Case {
    const char* bytes;  // past a byte that is not loaded
    std::uint64_t word;
    std::uint32_t half;
  };
  const Case cases[] = {
      {"x\x01\x02\x03\x04\x05\x06\x07\x08", 0x0102030405060708ULL, 0x01020304U},
      {"xAGENTS_012", 0x4147454E54535F30ULL, 0x4147454EU},
      {"x\xFF\x00\x00\x00\x00\x00\x00\x01", 0xFF00000000000001ULL, 0xFF000000U},
      {"x\x80\x7F\xC3\xA9zzzz", 0x807FC3A97A7A7A7AULL, 0x807FC3A9U},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::swar::load_big_endian(c.bytes + 1), c.word) << c.bytes + 1;
    EXPECT_EQ(base::swar::load_big_endian<std::uint32_t>(c.bytes + 1), c.half) << c.bytes + 1;
  }
}

}  // namespace
