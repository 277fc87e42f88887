/*
 * Tests LineWriter over a pipe and over /dev/full. Lines built from any mix of texts and unsigned
 * numbers come out with one newline each, even when the chunk size is smaller than a line. A
 * failed write is kept until flush() reports it with its errno.
 */
#include "line_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unique_fd.h"

namespace {

TEST(LineWriter, WritesWholeLinesAndKeepsTheFirstFailure) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  base::UniqueFd read_end(fds[0]);
  {
    base::UniqueFd write_end(fds[1]);
    // An 8-byte chunk is shorter than the first line, "label: value\n" at 13 bytes, so one line
    // cannot fit a single chunk.
    cli::LineWriter writer(write_end.get(), 8);
    writer.line("label", ": ", "value");
    writer.line();
    writer.line("\t", "NAME", ": ", std::uint32_t{16});
    // Both ends of the uint32_t range, 0 and 4294967295, are printed.
    writer.line(std::uint32_t{0}, ".", std::uint32_t{4294967295});
    ASSERT_TRUE(writer.flush());
  }
  char buffer[64];
  // One read suffices because the write end is already closed and the whole output is under 64
  // bytes.
  const ssize_t n = read(read_end.get(), buffer, sizeof buffer);
  EXPECT_EQ(std::string_view(buffer, static_cast<std::size_t>(n)),
            "label: value\n\n\tNAME: 16\n0.4294967295\n");

  // Every write to /dev/full fails with ENOSPC, so flush() must return that errno.
  base::UniqueFd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full);
  cli::LineWriter writer(full.get(), 4);
  writer.line("first line");
  writer.line("second line");
  const auto flushed = writer.flush();
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error().number(), ENOSPC);
}

// Texts of every length from none to 40 bytes land whole beside a number, through a chunk
// of 16 bytes that the lines fill, cross and outgrow.
TEST(LineWriter, CopiesTextsOfEveryLength) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  base::UniqueFd read_end(fds[0]);
  std::string want;
  {
    base::UniqueFd write_end(fds[1]);
    cli::LineWriter writer(write_end.get(), 16);
    for (std::size_t size = 0; size <= 40; ++size) {
      std::string text;
      // Each text starts at a letter shifted by its length, so neighbouring lines differ in
      // content as well as size.
      for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + (size + i) % 26);
      writer.line("\t", text, ": ", static_cast<std::uint32_t>(size * 99991));
      want += "\t" + text + ": " + std::to_string(size * 99991) + "\n";
    }
    ASSERT_TRUE(writer.flush());
  }
  // One spare byte lets extra output show up as a mismatch instead of being cut off at exactly the
  // expected size.
  std::string got(want.size() + 1, '\0');
  std::size_t done = 0;
  for (ssize_t n; (n = read(read_end.get(), got.data() + done, got.size() - done)) > 0;) {
    done += static_cast<std::size_t>(n);
  }
  got.resize(done);
  EXPECT_EQ(got, want);
}

}  // namespace
