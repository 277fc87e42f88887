#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/fd_sink.h"
#include "base/io_error.h"
#include "base/large_memory.h"
#include "base/os_error.h"
#include "base/random_key.h"
#include "base/result.h"
#include "base/text_sink.h"
#include "base/unicode_properties.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "test_support/limited_child.h"

namespace {

using namespace std::string_view_literals;

base::Result<int, int> half(int n) {
  if (n % 2 != 0) return base::Unexpected(n);
  return n / 2;
}

TEST(Result, HoldsValueOrErrorEvenWhenBothTypesAreTheSame) {
  const auto ok = half(8);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, 4);
  const auto failed = half(7);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), 7);
}

TEST(Result, VoidAndMoveOnlyValues) {
  base::Result<void, std::string> done;
  EXPECT_TRUE(done);
  base::Result<void, std::string> failed = base::Unexpected(std::string("no"));
  EXPECT_EQ(failed.error(), "no");
  base::Result<base::UniqueFd, int> fd = base::UniqueFd();
  EXPECT_FALSE(fd->get() >= 0);
}

TEST(ResultDeathTest, WrongSideAborts) {
  const auto failed = half(3);
  EXPECT_DEATH((void)*failed, "");
}

TEST(Utf8, LossyReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string_view name, input, want;
  };
  const Case cases[] = {
      {"ascii", "abc", "abc"},
      {"empty", "", ""},
      {"valid multibyte", "\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"lone continuation", "a\x80z", "a\xEF\xBF\xBDz"},
      {"truncated three-byte then ascii", "\xE2\x82z", "\xEF\xBF\xBDz"},
      {"truncated at end", "x\xF0\x9F\x98", "x\xEF\xBF\xBD"},
      {"overlong two-byte", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"latin-1 byte", "caf\xE9!", "caf\xEF\xBF\xBD!"},
      {"0xFF", "\xFF", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::utf8_lossy(c.input), c.want);
    EXPECT_EQ(base::is_valid_utf8(c.input), c.input == c.want);
  }
}

// ASCII is skipped 32 and 8 bytes a step: a stray continuation byte and a valid two-byte
// character at every position of a text longer than a few steps are each seen.
TEST(Utf8, ValidationSeesPastLongAsciiRuns) {
  const std::string ascii(100, 'a');
  EXPECT_TRUE(base::is_valid_utf8(ascii));
  for (std::size_t at = 0; at < ascii.size(); ++at) {
    SCOPED_TRACE(at);
    std::string stray = ascii;
    stray[at] = '\x80';
    EXPECT_FALSE(base::is_valid_utf8(stray));
    std::string two_bytes = ascii;
    two_bytes.replace(at, 1, "\xD0\x96");
    EXPECT_TRUE(base::is_valid_utf8(two_bytes));
    two_bytes.pop_back();
    EXPECT_EQ(base::is_valid_utf8(two_bytes), at + 1 < ascii.size());
  }
}

TEST(Utf8, CountsScalarsAndEncodes) {
  EXPECT_EQ(base::count_scalars("a\xD0\x96\xF0\x9F\x98\x80"), 3U);
  EXPECT_EQ(base::count_scalars("\xE2\x82"), 1U);
  std::string out;
  for (char32_t c : {U'A', U'\u0416', U'\u20AC', U'\U0001F600'}) base::append_utf8(out, c);
  EXPECT_EQ(out, "A\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// Every byte value, against the C library's classes in its "C" locale, which a test never
// leaves: a byte of 0x80 and above belongs to no class and maps to itself.
TEST(Ascii, ClassesAndCaseOfEveryByteValueAgreeWithTheCLocale) {
  struct Class {
    const char* name;
    bool (*ours)(char);
    int (*c_library)(int);
  };
  const Class classes[] = {
      {"digit", base::ascii::is_digit, [](int b) { return std::isdigit(b); }},
      {"upper", base::ascii::is_upper, [](int b) { return std::isupper(b); }},
      {"lower", base::ascii::is_lower, [](int b) { return std::islower(b); }},
      {"alpha", base::ascii::is_alpha, [](int b) { return std::isalpha(b); }},
      {"alnum", base::ascii::is_alnum, [](int b) { return std::isalnum(b); }},
      {"hex digit", base::ascii::is_hex_digit, [](int b) { return std::isxdigit(b); }},
  };
  constexpr auto table = base::ascii::byte_table(base::ascii::is_alnum);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    for (const Class& k : classes) EXPECT_EQ(k.ours(c), k.c_library(b) != 0) << k.name;
    EXPECT_EQ(static_cast<unsigned char>(base::ascii::to_upper(c)), std::toupper(b));
    EXPECT_EQ(static_cast<unsigned char>(base::ascii::to_lower(c)), std::tolower(b));
    EXPECT_EQ(table[static_cast<std::size_t>(b)], std::isalnum(b) != 0);
  }
}

// Every byte value at every position of texts up to two words and a tail long: only a-z
// change, and no neighbour is touched.
TEST(AsciiUpper, ChangesOnlyLatinSmallLettersAtEveryPosition) {
  for (std::size_t size = 1; size <= 19; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string text(size, '\x80');
        text[at] = static_cast<char>(b);
        std::string want = text;
        if (b >= 'a' && b <= 'z') want[at] = static_cast<char>(b - 32);
        base::to_ascii_upper(text);
        if (text != want) {
          ADD_FAILURE() << "size " << size << ", byte " << b << " at " << at;
          return;
        }
      }
    }
  }
}

TEST(UnicodeProperties, WhiteSpaceAndNonPrintableAtTheirEdges) {
  struct Case {
    const char* name;
    char32_t c;
    bool white_space, non_printable;
  };
  const Case cases[] = {
      {"tab", U'\t', true, true},
      {"space", U' ', true, false},
      {"letter", U'a', false, false},
      {"delete", U'\x7F', false, true},
      {"next line", U'\u0085', true, true},
      {"no-break space", U'\u00A0', true, true},
      {"first printable after it", U'\u00A1', false, false},
      {"soft hyphen", U'\u00AD', false, true},
      {"unassigned", U'\u0378', false, true},
      {"em space", U'\u2003', true, true},
      {"zero width space", U'\u200B', false, true},
      {"ideographic space", U'\u3000', true, true},
      {"private use", U'\uE000', false, true},
      {"byte order mark", U'\uFEFF', false, true},
      {"emoji", U'\U0001F600', false, false},
      {"last code point", U'\U0010FFFF', false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::is_white_space(c.c), c.white_space);
    EXPECT_EQ(base::is_non_printable(c.c), c.non_printable);
  }
}

TEST(OsError, RendersTheLibraryDescriptionAndTheNumber) {
  EXPECT_EQ(base::to_string(base::OsError(ENOENT)), "No such file or directory (os error 2)");
  EXPECT_EQ(base::to_string(base::OsError(EISDIR)), "Is a directory (os error 21)");
  EXPECT_EQ(base::to_string(base::OsError(99999)), "Unknown error 99999 (os error 99999)");
}

TEST(IoError, RendersEachForm) {
  EXPECT_EQ(base::to_string(base::IoError(base::OsError(EIO))), "Input/output error (os error 5)");
  EXPECT_EQ(base::to_string(base::IoError::unexpected_eof()), "failed to fill whole buffer");
  EXPECT_EQ(base::to_string(base::IoError::invalid_utf8()), "stream did not contain valid UTF-8");
  EXPECT_EQ(base::to_string(base::IoError::decode("Invalid checksum")), "Invalid checksum");
  EXPECT_EQ(base::IoError::decode("x").kind(), base::IoError::Kind::Decode);
}

TEST(UniqueFd, ClosesExactlyOnceAndMovesOwnership) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  base::UniqueFd write_end(fds[1]);
  {
    base::UniqueFd read_end(fds[0]);
    base::UniqueFd moved = std::move(read_end);
    EXPECT_FALSE(read_end);  // NOLINT(bugprone-use-after-move): checks the moved-from state
    EXPECT_EQ(moved.get(), fds[0]);
  }
  EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);
  EXPECT_NE(fcntl(fds[1], F_GETFD), -1);
}

TEST(FdSink, WritesEverythingAndReportsFailure) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  base::UniqueFd read_end(fds[0]);
  {
    base::UniqueFd write_end(fds[1]);
    base::FdSink sink(write_end.get());
    ASSERT_TRUE(sink.write("hello, "));
    ASSERT_TRUE(sink.write("pipe"));
  }
  char buffer[32];
  const ssize_t n = read(read_end.get(), buffer, sizeof buffer);
  EXPECT_EQ(std::string_view(buffer, static_cast<std::size_t>(n)), "hello, pipe");

  base::FdSink closed(-1);
  const auto failed = closed.write("x");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().number(), EBADF);
}

// Across the threshold and back: the written bytes survive every move of the block, and a
// large block starts on a 2 MiB boundary.
TEST(LargeBuffer, GrowsAcrossTheThresholdKeepingItsBytes) {
  base::LargeBuffer buffer;
  std::string written;
  for (const std::size_t capacity :
       {std::size_t{100}, base::large_block_threshold - 1, base::large_block_threshold,
        base::huge_page_bytes + 1, 3 * base::huge_page_bytes}) {
    SCOPED_TRACE(capacity);
    ASSERT_TRUE(buffer.reserve(capacity));
    EXPECT_GE(buffer.capacity(), capacity);
    if (capacity >= base::large_block_threshold) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % base::huge_page_bytes, 0U);
    }
    EXPECT_EQ(buffer.view(), written);
    const std::size_t size = capacity - capacity / 3;
    while (written.size() < size) written += static_cast<char>('a' + written.size() % 23);
    written.resize(size);
    std::copy(written.begin(), written.end(), buffer.data());
    buffer.set_size(size);
  }
  base::LargeBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.view(), written);
  EXPECT_EQ(buffer.size(), 0U);  // NOLINT(bugprone-use-after-move): moved-from is empty
  const auto copy = base::LargeBuffer::copy_of(written);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->view(), written);
}

// Trimmed, a mapped buffer keeps its bytes where they are and its room shrinks to the
// size, never below the threshold; a small buffer keeps its room.
TEST(LargeBuffer, TrimsWholePagesInPlace) {
  struct Case {
    const char* name;
    std::size_t capacity;
    std::size_t size;
    std::size_t trimmed;
  };
  const std::size_t threshold = base::large_block_threshold;
  const std::size_t page = base::huge_page_bytes;
  const Case cases[] = {
      {"mapped, to a page and a bit", 4 * page, page + 5, page + 5},
      {"mapped, below the threshold", 3 * page, 100, threshold},
      {"mapped, empty", page, 0, threshold},
      {"mapped, full", 2 * page, 2 * page, 2 * page},
      {"small", 1000, 10, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::LargeBuffer buffer;
    ASSERT_TRUE(buffer.reserve(c.capacity));
    std::string written(c.size, 'x');
    for (std::size_t i = 0; i < written.size(); i += 4093) written[i] = static_cast<char>(i);
    std::copy(written.begin(), written.end(), buffer.data());
    buffer.set_size(c.size);
    const char* const data = buffer.data();
    buffer.trim();
    EXPECT_EQ(buffer.data(), data);
    EXPECT_EQ(buffer.capacity(), c.trimmed);
    EXPECT_EQ(buffer.view(), written);
    ASSERT_TRUE(buffer.reserve(c.capacity + page));  // and it grows again
    EXPECT_EQ(buffer.view(), written);
  }
}

// Released blocks are handed on: a block made of the pages of several released ones keeps
// its bytes as it grows past them, shrinks and grows again.
TEST(LargeBuffer, KeepsItsBytesInPagesHandedOn) {
  const std::size_t page = base::huge_page_bytes;
  {
    base::LargeBuffer first;
    base::LargeBuffer second;
    ASSERT_TRUE(first.reserve(3 * page));
    ASSERT_TRUE(second.reserve(2 * page));
    std::fill_n(first.data(), 3 * page, 'f');
    std::fill_n(second.data(), 2 * page, 's');
  }
  base::LargeBuffer buffer;
  std::string written;
  for (const std::size_t capacity : {4 * page, 9 * page, 2 * page + 1, 12 * page}) {
    SCOPED_TRACE(capacity);
    ASSERT_TRUE(buffer.reserve(capacity));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % page, 0U);
    EXPECT_EQ(buffer.view(), written);
    while (written.size() < capacity) written += static_cast<char>('a' + written.size() % 251);
    written.resize(capacity);
    std::copy(written.begin(), written.end(), buffer.data());
    buffer.set_size(capacity);
    if (capacity == 9 * page) {
      buffer.set_size(2 * page + 1);
      written.resize(2 * page + 1);
      buffer.trim();
    }
  }
  EXPECT_EQ(buffer.view(), written);
}

// In a child whose address space is capped: a 32-bit process may well be granted half of
// its address space. Sizes too close to SIZE_MAX to round up to whole pages fail too,
// whether the buffer is still small or already a mapping.
TEST(LargeBuffer, FailsAsOutOfMemoryAndStaysAsItWas) {
  const std::size_t mapped = 2 * base::huge_page_bytes;
  const std::size_t sizes[] = {SIZE_MAX / 2, SIZE_MAX - (std::size_t{1} << 20),
                               SIZE_MAX - base::huge_page_bytes, SIZE_MAX};
  // Only the limit refuses half of a 32-bit address space, and an emulator such as
  // qemu-user does not enforce it; the other sizes are refused everywhere.
  const bool limited = test_support::memory_limit_holds();
  for (const std::size_t start : {std::size_t{0}, mapped}) {
    for (const std::size_t size : sizes) {
      if (size == SIZE_MAX / 2 && !limited) continue;
      SCOPED_TRACE(testing::Message() << "from " << start << " to " << size);
      const std::string outcome =
          test_support::run_with_memory_limit(std::size_t{64} << 20, [start, size] {
            auto buffer = base::LargeBuffer::copy_of("kept");
            if (!buffer) return std::string("no first buffer");
            if (start > 0 && !buffer->reserve(start)) return std::string("no mapped buffer");
            const auto grown = buffer->reserve(size);
            if (grown) return std::string("granted");
            return base::to_string(grown.error()) + ", " + std::string(buffer->view());
          });
      EXPECT_EQ(outcome, base::to_string(base::OsError(ENOMEM)) + ", kept");
    }
  }
}

// A predictable key would let keys be crafted to collide in a hash table ahead of a run.
TEST(RandomKey, EachDrawIsFreshTheProcessKeepsOne) {
  const std::uint64_t first = base::draw_random_key();
  const std::uint64_t second = base::draw_random_key();
  EXPECT_NE(first, second);
  EXPECT_NE(first, 0U);
  EXPECT_EQ(base::process_random_key(), base::process_random_key());
}

TEST(WriteParts, WritesTextsAndRenderablesUntilTheFirstFailure) {
  base::StringSink sink;
  EXPECT_TRUE(base::write_parts(sink, "a ", std::string("b "), base::OsError(2)));
  EXPECT_EQ(sink.str(), "a b No such file or directory (os error 2)");
  base::FdSink closed(-1);
  const auto failed = base::write_parts(closed, "x", "y");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), base::OsError(EBADF));
}

}  // namespace
