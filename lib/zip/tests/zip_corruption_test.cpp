// Every truncation and every single-byte change of a few valid archives: each must
// give an error or the original text, never a crash, a hang or another text.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support/zip_writer.h"
#include "zip_test_support.h"

namespace {

// The text ends in two-byte UTF-8 characters, so a changed byte can also make it invalid UTF-8
// rather than only corrupt.
constexpr std::string_view content =
    "alpha = 1\nbeta = \"two\"\ngamma = [3, 4]\n\xC3\xA9t\xC3\xA9\n";

std::string compress(std::string_view data, std::uint16_t method) {
  // The zstd bound plus 1024 bytes is room enough for every method; the stored branch replaces the
  // buffer.
  std::string out(ZSTD_compressBound(data.size()) + 1024, '\0');
  if (method == 8) {
    uLongf length = static_cast<uLongf>(out.size());
    z_stream z{};
    // Level 9 raw DEFLATE (negative window bits), the form Zip stores without a zlib header.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(length);
    // One Z_FINISH call is enough because `out` has room for the whole stream; total_out is its
    // length.
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
  } else if (method == 12) {
    auto length = static_cast<unsigned>(out.size());
    BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(data.data()),
                             static_cast<unsigned>(data.size()), 1, 0, 0);
    out.resize(length);
  } else if (method == 93) {
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
  } else {
    // Any other method, here only 0, stores the data as it is.
    out = data;
  }
  return out;
}

// A stored "other.txt" precedes doc.txt and the archive has a comment, so changed bytes also fall
// in another entry's headers and in the comment.
std::string archive(std::uint16_t method, bool zip64) {
  zip_writer::Archive a;
  a.entries.push_back(zip_writer::stored_entry("other.txt", "other"));
  zip_writer::Entry e =
      zip_writer::encoded_entry("doc.txt", content, method, compress(content, method));
  e.zip64 = zip64;
  a.entries.push_back(e);
  a.zip64 = zip64;
  a.comment = "comment";
  return zip_writer::build(a);
}

void expect_error_or_text(const std::string& bytes) {
  const std::string got = zip_test::outcome(bytes, "doc.txt");
  if (got.rfind("text: ", 0) == 0) {
    EXPECT_EQ(got, "text: " + std::string(content));
  } else {
    EXPECT_TRUE(got.rfind("open: ", 0) == 0 || got.rfind("entry: ", 0) == 0 ||
                got.rfind("read: ", 0) == 0)
        << got;
    // More than 7 bytes, the length of the longest prefix "entry: ", so no error may come with an
    // empty message.
    EXPECT_GT(got.size(), 7U) << got;
  }
}

struct Base {
  std::string_view name;
  std::uint16_t method;
  bool zip64;
};

constexpr Base bases[] = {
    {"stored", 0, false}, {"deflate", 8, false},      {"bzip2", 12, false},
    {"zstd", 93, false},  {"zip64 deflate", 8, true},
};

TEST(Corruption, EveryTruncation) {
  for (const Base& b : bases) {
    SCOPED_TRACE(b.name);
    const std::string bytes = archive(b.method, b.zip64);
    // The untouched archive must read correctly first, so any failure below comes from the cut.
    ASSERT_EQ(zip_test::outcome(bytes, "doc.txt"), "text: " + std::string(content));
    // Every prefix of the archive, from empty to one byte short.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      SCOPED_TRACE(length);
      expect_error_or_text(bytes.substr(0, length));
    }
  }
}

TEST(Corruption, EverySingleByteChange) {
  for (const Base& b : bases) {
    SCOPED_TRACE(b.name);
    const std::string bytes = archive(b.method, b.zip64);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // Flips the lowest bit, the highest bit, or all eight bits of each byte.
      for (const int mask : {0x01, 0x80, 0xFF}) {
        SCOPED_TRACE(testing::Message() << "offset " << at << " xor " << mask);
        std::string changed = bytes;
        changed[at] = static_cast<char>(static_cast<unsigned char>(changed[at]) ^
                                        static_cast<unsigned>(mask));
        expect_error_or_text(changed);
      }
    }
  }
}

}  // namespace
