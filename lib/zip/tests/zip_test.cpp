/*
 * Builds Zip archives in memory with zip_writer, compresses entries with zlib-style raw DEFLATE,
 * libbz2 and libzstd, and reads them back through zip::Archive, so that each test pins one reader
 * behaviour by its result string. Most cases are rows of a name, the archive bytes and the
 * expected string, run through zip_test::outcome, whose results begin with "open: ", "entry: ",
 * "read: " or "text: ". A row that breaks two things at once shows which check comes first. Other
 * tests check how errors render, that the file descriptor is closed, the 64 MiB entry cap under a
 * memory-limited child, archives made by real tools, and NameIndex on its own.
 */
#include <bzlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_sink.h"
#include "name_index.h"
#include "test_support/deflate.h"
#include "test_support/limited_child.h"
#include "test_support/memory_file.h"
#include "test_support/zip_writer.h"
#include "zip/archive.h"
#include "zip/archive_error.h"
#include "zip_test_support.h"

namespace {

using zip_test::outcome;
using zip_writer::Archive;
using zip_writer::build;
using zip_writer::Entry;

// The é is a two-byte UTF-8 sequence, so every read of `text` also checks that multibyte
// characters arrive whole and pass the UTF-8 check.
constexpr std::string_view text = "key = \"value\"\nname = \"caf\xC3\xA9\"\n";

// Raw bzip2 stream of `data`, used as the data of method-12 entries.
std::string bzip2_of(std::string_view data) {
  // The room is the input plus 1% plus 600 bytes, which is libbz2's documented worst case, so one
  // call always fits.
  std::string out(data.size() + data.size() / 100 + 600, '\0');
  auto length = static_cast<unsigned>(out.size());
  char none = 0;  // libbz2 refuses a null source even when it is empty
  // Block size 9, verbosity 0, default work factor; `length` comes back holding the compressed
  // size, which the resize below keeps.
  BZ2_bzBuffToBuffCompress(out.data(), &length,
                           data.empty() ? &none : const_cast<char*>(data.data()),
                           static_cast<unsigned>(data.size()), 9, 0, 0);
  out.resize(length);
  return out;
}

// One zstd frame of `data` at level 3; the buffer is sized by ZSTD_compressBound so a single call
// fits it.
std::string zstd_of(std::string_view data) {
  std::string out(ZSTD_compressBound(data.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
  return out;
}

// An entry holding `content` compressed with `method` (0, 8, 12 or 93).
Entry entry(std::string name, std::string_view content, std::uint16_t method = 0) {
  // The default case covers method 0 and any number the reader does not support: the bytes are
  // stored as they are but labelled with `method`, so an unsupported method still gives a
  // well-formed entry.
  switch (method) {
    case 8:
      return zip_writer::encoded_entry(std::move(name), content, 8,
                                       test_support::deflate_raw(content));
    case 12:
      return zip_writer::encoded_entry(std::move(name), content, 12, bzip2_of(content));
    case 93:
      return zip_writer::encoded_entry(std::move(name), content, 93, zstd_of(content));
    default:
      return zip_writer::encoded_entry(std::move(name), content, method, std::string(content));
  }
}

// An archive of `e` alone, every other field left at zip_writer's defaults.
Archive one(Entry e) {
  Archive a;
  a.entries.push_back(std::move(e));
  return a;
}

// Starts from the plain archive of one stored doc.txt holding `text` and lets `change` alter
// fields before the bytes are built, so each case differs from a readable archive by what `change`
// does.
std::string build_with(const std::function<void(Archive&)>& change) {
  Archive a = one(entry("doc.txt", text));
  change(a);
  return zip_writer::build(a);
}

// A final fixed-Huffman block (RFC 1951, 3.2.6): the literal "a", a match of length 3 at
// distance symbol 30, which the format does not define, and the end of the block.
std::string fixed_block_with_distance_30() {
  // `bits` collects up to 8 bits and `count` says how many; `put` flushes a byte each time 8 are
  // collected.
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  // DEFLATE packs header fields and extra bits starting with their least significant bit.
  const auto put = [&](std::uint32_t value, int n) {  // least significant bit first
    for (int i = 0; i < n; ++i) {
      bits |= ((value >> i) & 1U) << count;
      if (++count == 8) {
        out += static_cast<char>(bits);
        bits = 0;
        count = 0;
      }
    }
  };
  // Huffman codes are packed starting with their most significant bit, so each bit goes through
  // `put` one at a time.
  const auto code = [&](std::uint32_t value, int n) {  // Huffman codes: most significant first
    for (int i = n - 1; i >= 0; --i) put((value >> i) & 1U, 1);
  };
  put(1, 1);            // final block
  put(1, 2);            // fixed codes
  // Fixed-code literals 0 to 143 use 8-bit codes starting at 0x30, so 'a' (97) is coded as 0x30 +
  // 97.
  code(0x30 + 'a', 8);  // literal
  code(1, 7);           // length symbol 257: 3 bytes
  code(30, 5);          // distance symbol 30
  put(0, 32);           // its extra bits, whatever libdeflate takes, then the end of block
  // Flushes the last partial byte; its unused high bits stay zero.
  if (count > 0) out += static_cast<char>(bits);
  return out;
}

// Letters from a fixed generator: they hardly compress, so their streams take several
// of the decoders' 64 KiB input chunks.
std::string noisy_text(std::size_t size) {
  // The same seed gives the same text on every run, so failures repeat.
  std::string s;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    // A linear congruential step; taking the bits from 16 upwards and reducing them mod 26 picks a
    // letter from 'A' to 'Z'.
    state = state * 1103515245U + 12345U;
    s += static_cast<char>('A' + (state >> 16) % 26);
  }
  return s;
}

// The outcome of every case that reads doc.txt holding `text` back unchanged.
const std::string ok = "text: " + std::string(text);

// Each Detail renders as "invalid Zip archive: " or "unsupported Zip archive: " followed by its
// message, while not_found and I/O errors render their message alone; the OS error shows errno 2
// for ENOENT.
TEST(ArchiveError, RendersEveryKindAndDetail) {
  using D = zip::ArchiveError::Detail;
  struct Case {
    zip::ArchiveError error;
    std::string_view want;
  };
  const Case cases[] = {
      {zip::ArchiveError(D::InvalidZipHeader), "invalid Zip archive: Invalid zip header"},
      {zip::ArchiveError(D::NoEndRecord),
       "invalid Zip archive: Could not find central directory end"},
      {zip::ArchiveError(D::MultiDisk),
       "unsupported Zip archive: Support for multi-disk files is not implemented"},
      {zip::ArchiveError(D::InvalidDirectoryBounds),
       "invalid Zip archive: Invalid central directory size or offset"},
      {zip::ArchiveError(D::NoRoomForZip64EndRecord),
       "invalid Zip archive: File cannot contain ZIP64 central directory end"},
      {zip::ArchiveError(D::NoZip64EndRecord),
       "invalid Zip archive: Could not find ZIP64 central directory end"},
      {zip::ArchiveError(D::DirectoryUnreachable),
       "invalid Zip archive: Could not seek to start of central directory"},
      {zip::ArchiveError(D::InvalidCentralHeader),
       "invalid Zip archive: Invalid Central Directory header"},
      {zip::ArchiveError(D::AesLengthUnsupported),
       "unsupported Zip archive: AES extra data field has an unsupported length"},
      {zip::ArchiveError(D::AesVendorInvalid), "invalid Zip archive: Invalid AES vendor"},
      {zip::ArchiveError(D::AesVersionInvalid), "invalid Zip archive: Invalid AES vendor version"},
      {zip::ArchiveError(D::AesStrengthInvalid),
       "invalid Zip archive: Invalid AES encryption strength"},
      {zip::ArchiveError(D::AesWithoutExtraField),
       "invalid Zip archive: AES encryption without AES extra data field"},
      {zip::ArchiveError(D::HeaderOffsetTooLarge),
       "invalid Zip archive: Archive header is too large"},
      {zip::ArchiveError(D::PasswordRequired),
       "unsupported Zip archive: Password required to decrypt file"},
      {zip::ArchiveError(D::InvalidLocalHeader), "invalid Zip archive: Invalid local file header"},
      {zip::ArchiveError(D::MethodUnsupported),
       "unsupported Zip archive: Compression method not supported"},
      {zip::ArchiveError(D::AesNeedsPassword),
       "unsupported Zip archive: AES encrypted file cannot be read without a password"},
      {zip::ArchiveError::not_found(), "specified file not found in archive"},
      {zip::ArchiveError(base::IoError::unexpected_eof()), "failed to fill whole buffer"},
      {zip::ArchiveError(base::IoError(base::OsError(ENOENT))),
       "No such file or directory (os error 2)"},
  };
  // Each case is traced by its expected string, so a failure names the row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(base::to_string(c.error), c.want);
  }
}

// The kind is derived from what the error was built from: a Detail maps to Unsupported or
// Malformed, not_found to NotFound, and an IoError to Io.
TEST(ArchiveError, KindFollowsTheDetail) {
  using D = zip::ArchiveError::Detail;
  using K = zip::ArchiveError::Kind;
  EXPECT_EQ(zip::ArchiveError(D::MultiDisk).kind(), K::Unsupported);
  EXPECT_EQ(zip::ArchiveError(D::InvalidLocalHeader).kind(), K::Malformed);
  EXPECT_EQ(zip::ArchiveError::not_found().kind(), K::NotFound);
  EXPECT_EQ(zip::ArchiveError(base::IoError::unexpected_eof()).kind(), K::Io);
}

// One row: `name` for the trace, the archive `bytes`, and the expected outcome string `want`.
struct Case {
  std::string_view name;
  std::string bytes;
  std::string want;
};

// Opens each case's bytes, looks up `entry_name` and compares the whole outcome string, so both
// the failing stage and its text must match.
void run(const std::vector<Case>& cases, std::string_view entry_name = "doc.txt") {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(c.bytes, entry_name), c.want);
  }
}

// Four bytes of prefix shift the whole archive, and the reader adds that shift to each local
// header offset; with an offset of UINT64_MAX - 1 the sum passes 64 bits.
std::string zip64_prefix_with_offset(std::uint64_t offset) {
  Archive a = one(entry("doc.txt", text));
  a.prefix = "STUB";
  a.entries[0].zip64 = true;
  a.entries[0].header_offset = offset;
  return zip_writer::build(a);
}

// Each row breaks the plain archive in one way, and the expected error shows which check catches
// it; rows that break a later field fail only once every earlier check has passed.
TEST(ArchiveOpen, FailsInTheOrderOfItsChecks) {
  const std::string good = zip_writer::build(one(entry("doc.txt", text)));
  // Files shorter than 22 bytes, the fixed size of an end record, fail as "Invalid zip header";
  // 100 bytes without a record fail the search instead. 65536 spaces after a valid archive put its
  // record further from the end than the 65535-byte comment limit allows.
  const std::vector<Case> cases = {
      {"empty file", "", "open: invalid Zip archive: Invalid zip header"},
      {"21 bytes", std::string(21, 'x'), "open: invalid Zip archive: Invalid zip header"},
      {"plain text", std::string(100, 'x'),
       "open: invalid Zip archive: Could not find central directory end"},
      {"end record too far from the end", good + std::string(65536, ' '),
       "open: invalid Zip archive: Could not find central directory end"},
      {"comment cut short", build_with([](Archive& a) { a.comment_length = 10; }),
       "open: failed to fill whole buffer"},
      {"disk numbers differ", build_with([](Archive& a) { a.disk_number = 1; }),
       "open: unsupported Zip archive: Support for multi-disk files is not implemented"},
      {"directory larger than the space before the end record",
       build_with([](Archive& a) { a.directory_size = 10000; }),
       "open: invalid Zip archive: Invalid central directory size or offset"},
      {"directory offset past the end record",
       build_with([](Archive& a) { a.directory_offset = 10000; }),
       "open: invalid Zip archive: Invalid central directory size or offset"},
      {"count larger than the headers", build_with([](Archive& a) { a.entry_count = 2; }),
       "open: invalid Zip archive: Invalid Central Directory header"},
      {"header without its marker",
       build_with([](Archive& a) { a.entries[0].central_signature = 0x02014b51; }),
       "open: invalid Zip archive: Invalid Central Directory header"},
      {"directory size understated", build_with([](Archive& a) { a.directory_size = 10; }),
       "open: invalid Zip archive: Invalid Central Directory header"},
      {"header name runs past the end of the file",
       [] {
         // The name length of the only central header claims 65535 bytes.
         std::string b = zip_writer::build(one(entry("doc.txt", text)));
         // The local header's fixed 30 bytes, the 7-byte name "doc.txt" and the stored text come
         // first; the central header's name length is 28 bytes into that header.
         const std::size_t name_length_at = 30 + 7 + text.size() + 28;
         b[name_length_at] = '\xFF';
         b[name_length_at + 1] = '\xFF';
         return b;
       }(),
       "open: failed to fill whole buffer"},
  };
  // Every row looks up doc.txt, the default entry name.
  run(cases);
}

// doc.txt stays readable while a second entry, other.bin, carries the extra field under test, so
// an error here shows the reader checks the extra fields of every entry at open, not only of the
// one looked up.
TEST(ArchiveOpen, ChecksTheExtraFieldsOfEveryEntry) {
  const auto with_extra = [](std::string extra, std::uint16_t method = 0) {
    Archive a = one(entry("doc.txt", text));
    Entry other = entry("other.bin", "x");
    other.central_extra = std::move(extra);
    other.method = method;
    a.entries.push_back(other);
    return zip_writer::build(a);
  };
  // Another entry whose central header escapes both sizes.
  const auto with_escaped_sizes = [](std::string extra, std::uint16_t method) {
    Archive a = one(entry("doc.txt", text));
    Entry other = entry("other.bin", "x");
    other.central_extra = std::move(extra);
    other.method = method;
    other.compressed_size = 0xFFFFFFFF;
    other.uncompressed_size = 0xFFFFFFFF;
    a.entries.push_back(other);
    return zip_writer::build(a);
  };
  const std::vector<Case> cases = {
      {"valid AES field on another entry", with_extra(zip_writer::aes_extra(), 99), ok},
      {"AES length 6", with_extra(zip_writer::extra_block(0x9901, "AE\x02\x00\x03\x08")),
       "open: unsupported Zip archive: AES extra data field has an unsupported length"},
      {"AES length 8 with data cut short", with_extra(zip_writer::extra_block(0x9901, "\x02", 8)),
       "open: unsupported Zip archive: AES extra data field has an unsupported length"},
      {"AES vendor", with_extra(zip_writer::aes_extra(2, 0x4542)),
       "open: invalid Zip archive: Invalid AES vendor"},
      {"AES vendor version", with_extra(zip_writer::aes_extra(3)),
       "open: invalid Zip archive: Invalid AES vendor version"},
      {"AES vendor checked before version", with_extra(zip_writer::aes_extra(3, 0)),
       "open: invalid Zip archive: Invalid AES vendor"},
      {"AES strength 0", with_extra(zip_writer::aes_extra(1, 0x4541, 0)),
       "open: invalid Zip archive: Invalid AES encryption strength"},
      {"AES strength 4", with_extra(zip_writer::aes_extra(1, 0x4541, 4)),
       "open: invalid Zip archive: Invalid AES encryption strength"},
      {"method 99 without AES field", with_extra("", 99),
       "open: invalid Zip archive: AES encryption without AES extra data field"},
      {"AES block cut short by the field's end ends the walk",
       with_extra(zip_writer::aes_extra().substr(0, 9), 99),
       "open: invalid Zip archive: AES encryption without AES extra data field"},
      {"unknown block first",
       with_extra(zip_writer::extra_block(0x5455, "abcde") + zip_writer::aes_extra(3)),
       "open: invalid Zip archive: Invalid AES vendor version"},
      {"block running past the field ends the walk",
       with_extra(zip_writer::extra_block(0x5455, "ab", 50) + zip_writer::aes_extra(3)), ok},
      {"half a block header", with_extra("\x01"), ok},
      // A ZIP64 block inside the field that holds fewer values than the header escapes
      // gives what it holds, and the walk goes on to the blocks after it.
      {"short ZIP64 block, then a bad AES vendor",
       with_escaped_sizes(zip_writer::zip64_extra({1}) + zip_writer::aes_extra(2, 0), 99),
       "open: invalid Zip archive: Invalid AES vendor"},
      {"short ZIP64 block, then an AES block of length 8",
       with_escaped_sizes(zip_writer::zip64_extra({1}) +
                              zip_writer::extra_block(0x9901, "AE\x02\x00\x03\x08\x00\x00"),
                          99),
       "open: unsupported Zip archive: AES extra data field has an unsupported length"},
      {"empty ZIP64 block, then a bad AES vendor",
       with_escaped_sizes(zip_writer::zip64_extra({}) + zip_writer::aes_extra(2, 0), 99),
       "open: invalid Zip archive: Invalid AES vendor"},
      {"short ZIP64 block, then a valid AES block",
       with_escaped_sizes(zip_writer::zip64_extra({1}) + zip_writer::aes_extra(), 99), ok},
      {"unknown method on another entry", with_extra("", 14), ok},
  };
  // Rows ending in `ok` show that a tolerated field leaves doc.txt readable.
  run(cases);
}

// Every row starts from an archive with ZIP64 end records, then moves one field of the records,
// the locator or the entry.
TEST(ArchiveOpen, ChecksZip64Records) {
  const auto zip64 = [](const std::function<void(Archive&)>& change) {
    Archive a = one(entry("doc.txt", text));
    a.zip64 = true;
    change(a);
    return zip_writer::build(a);
  };
  const std::vector<Case> cases = {
      {"ZIP64 archive", zip64([](Archive&) {}), ok},
      {"ZIP64 sizes and offset in the extra field",
       zip64([](Archive& a) { a.entries[0].zip64 = true; }), ok},
      {"ZIP64 block with the two sizes only", zip64([](Archive& a) {
         Entry& e = a.entries[0];
         e.central_extra = zip_writer::zip64_extra({e.uncompressed_size, e.compressed_size});
         e.compressed_size = 0xFFFFFFFF;
         e.uncompressed_size = 0xFFFFFFFF;
       }),
       ok},
      {"ZIP64 with prepended data", zip64([](Archive& a) { a.prefix = std::string(1000, 'P'); }),
       ok},
      // Behind prepended data the ZIP64 end record is searched in blocks of 1 MiB: records at
      // and across their seams are found, among bytes like its signature's first.
      {"ZIP64 end record at the first block's last place",
       zip64([](Archive& a) { a.prefix = std::string((1 << 20) - 4, 'P'); }), ok},
      {"ZIP64 end record past the first block's last place",
       zip64([](Archive& a) { a.prefix = std::string((1 << 20) - 2, 'P'); }), ok},
      {"ZIP64 end record at the second block's first place",
       zip64([](Archive& a) { a.prefix = std::string((1 << 20) - 3, 'P'); }), ok},
      {"ZIP64 end record two blocks on",
       zip64([](Archive& a) { a.prefix = std::string((1 << 20) + 5000, 'P'); }), ok},
      // The locator must name the end record's disk (0 where that is escaped), whatever
      // else the end record escapes.
      {"locator names another disk", zip64([](Archive& a) { a.locator_disk = 1; }),
       "open: unsupported Zip archive: Support for multi-disk files is not implemented"},
      {"locator names the end record's disk", zip64([](Archive& a) {
         // Disk 2 named consistently by the end record, the directory disk and the locator is read
         // as one disk, so nothing here is multi-disk.
         a.disk_number = 2;
         a.directory_disk = 2;
         a.locator_disk = 2;
       }),
       ok},
      {"locator names disk 0, end record's disk escaped",
       zip64([](Archive& a) { a.disk_number = 0xFFFF; }), ok},
      {"locator names the escape itself, end record's disk escaped", zip64([](Archive& a) {
         // The escape value 0xFFFF in the end record allows a locator disk of 0 only; a locator
         // naming 0xFFFF itself is refused.
         a.disk_number = 0xFFFF;
         a.locator_disk = 0xFFFF;
       }),
       "open: unsupported Zip archive: Support for multi-disk files is not implemented"},
      {"locator disk against an unescaped end record",
       [] {
         Archive a = one(entry("doc.txt", text));
         a.zip64 = true;
         a.locator_disk = 1;
         std::string b = zip_writer::build(a);
         // Rewrite the end record's counts so no field holds an escape value.
         const std::size_t end = b.size() - 22;
         // The 12 bytes starting 8 into the record are overwritten with the fixed bytes below, so
         // the end record no longer escapes these fields while the locator still names disk 1.
         b.replace(end + 8, 12,
                   std::string("\x01\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
         return b;
       }(),
       "open: unsupported Zip archive: Support for multi-disk files is not implemented"},
      {"ZIP64 end record names another disk", zip64([](Archive& a) { a.zip64_disk_number = 1; }),
       "open: unsupported Zip archive: Support for multi-disk files is not implemented"},
      {"ZIP64 end record not where the locator points",
       zip64([](Archive& a) { a.locator_offset = 100000; }),
       "open: invalid Zip archive: Could not find ZIP64 central directory end"},
      {"ZIP64 end record found searching forwards", zip64([](Archive& a) { a.locator_offset = 0; }),
       "open: invalid Zip archive: Invalid Central Directory header"},
      {"directory start overflows", zip64([](Archive& a) {
         // A one-byte prefix is added to the directory offset, so UINT64_MAX plus 1 overflows.
         a.prefix = "P";
         a.directory_offset = UINT64_MAX;
       }),
       "open: invalid Zip archive: Invalid central directory size or offset"},
      {"directory start beyond any seek",
       zip64([](Archive& a) { a.directory_offset = 0x8000000000000000ULL; }),
       "open: invalid Zip archive: Could not seek to start of central directory"},
      {"directory start beyond the file", zip64([](Archive& a) { a.directory_offset = 1000000; }),
       "open: failed to fill whole buffer"},
      {"header cut short by the end of the file, wrong marker",
       [] {
         // The first build only measures the size, so that the directory offset can point 10 bytes
         // before the end, where no central header marker lies.
         Archive a = one(entry("doc.txt", text));
         a.zip64 = true;
         a.directory_offset = zip_writer::build(a).size() - 10;
         return zip_writer::build(a);
       }(),
       "open: invalid Zip archive: Invalid Central Directory header"},
      {"header cut short by the end of the file, right marker",
       [] {
         Archive a = one(entry("doc.txt", text));
         a.zip64 = true;
         // The comment ends the file, so its 4 marker bytes plus "cut" are the last 7 bytes and
         // `size() - 7` points at the marker; the header it starts is cut short by the end of the
         // file.
         a.comment = std::string("PK\x01\x02", 4) + "cut";
         a.directory_offset = zip_writer::build(a).size() - 7;
         return zip_writer::build(a);
       }(),
       "open: failed to fill whole buffer"},
      {"forged huge count is not reserved", zip64([](Archive& a) { a.entry_count = 1ULL << 60; }),
       "open: invalid Zip archive: Invalid Central Directory header"},
      {"local header offset overflows with the archive offset",
       zip64_prefix_with_offset(UINT64_MAX - 1),
       "open: invalid Zip archive: Archive header is too large"},
  };
  // After these rows, one more archive is checked by hand below.
  run(cases);

  // An end record within the first 60 bytes cannot have ZIP64 records before it.
  std::string tiny;
  // The ZIP64 locator's signature and 16 zero bytes make a 20-byte locator just before the end
  // record of an empty archive, leaving no room before it for a ZIP64 end record.
  zip_writer::put32(tiny, 0x07064b50);
  tiny += std::string(16, '\0');
  tiny += zip_writer::build(Archive{});
  EXPECT_EQ(outcome(tiny, "doc.txt"),
            "open: invalid Zip archive: File cannot contain ZIP64 central directory end");
}

// Archives the reader must accept as they are, and two whose comment holds a false end record that
// the search finds first.
TEST(ArchiveOpen, ReadsOrdinaryVariations) {
  const std::vector<Case> cases = {
      {"plain", zip_writer::build(one(entry("doc.txt", text))), ok},
      {"prepended bytes", build_with([](Archive& a) { a.prefix = "#!/bin/sh\nexit 0\n"; }), ok},
      {"largest comment", build_with([](Archive& a) { a.comment = std::string(65535, 'c'); }), ok},
      {"comment holding an end record signature wins backwards",
       build_with([](Archive& a) { a.comment = "PK\x05\x06" + std::string(30, '\0'); }),
       "entry: specified file not found in archive"},
      // The end is searched a page at a time: records at and across the seams are found.
      {"comment ending the first page", build_with([](Archive& a) { a.comment.assign(4074, 'c'); }),
       ok},
      {"record across the first seam", build_with([](Archive& a) { a.comment.assign(4075, 'c'); }),
       ok},
      {"record just past the first seam",
       build_with([](Archive& a) { a.comment.assign(4076, 'c'); }), ok},
      {"record two pages back", build_with([](Archive& a) { a.comment.assign(8170, 'c'); }), ok},
      {"signature in the comment across the first seam wins backwards", build_with([](Archive& a) {
         // The 4-byte signature and 18 zero bytes make a whole 22-byte record of zero counts,
         // which the backward search reaches before the real one, so the archive reads as empty.
         a.comment = "PK\x05\x06" + std::string(18, '\0') + std::string(4080, 'c');
       }),
       "entry: specified file not found in archive"},
      {"empty archive", zip_writer::build(Archive{}), "entry: specified file not found in archive"},
      {"central name differs from the local one",
       build_with([](Archive& a) { a.entries[0].local_name = "somethingelse.txt"; }), ok},
      {"local extra field skipped",
       build_with([](Archive& a) { a.entries[0].local_extra = std::string(300, 'e'); }), ok},
      {"entry comment", build_with([](Archive& a) { a.entries[0].comment = "about"; }), ok},
      {"headers longer than the read window",
       [] {
         // Three entries with the largest headers precede doc.txt, so reading the directory cannot
         // rely on one header fitting a fixed window.
         Archive a;
         for (int i = 0; i < 3; ++i) {
           Entry e = entry("big" + std::to_string(i), "x");
           // 65531 bytes of data plus the block's 4-byte header fill the 65535-byte limit of an
           // extra field.
           e.central_extra = zip_writer::extra_block(0x5455, std::string(65531, 'e'));
           e.comment = std::string(65535, 'c');
           a.entries.push_back(e);
         }
         // doc.txt comes last, so finding it requires every header before it to be passed over
         // correctly.
         a.entries.push_back(entry("doc.txt", text));
         return zip_writer::build(a);
       }(),
       ok},
  };
  run(cases);
}

// A directory opened as a file descriptor fails with an OS error, which must keep its Io kind
// instead of being reported as a malformed archive.
TEST(ArchiveOpen, ReportsOsErrors) {
  base::UniqueFd dir(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(dir);
  auto archive = zip::Archive::open(std::move(dir));
  ASSERT_FALSE(archive);
  ASSERT_EQ(archive.error().kind(), zip::ArchiveError::Kind::Io);
  ASSERT_TRUE(archive.error().io_error().has_value());
  EXPECT_EQ(archive.error().io_error()->kind(), base::IoError::Kind::Os);

  // The writer end stays open for the rest of the test; the read end cannot seek, so opening fails
  // with ESPIPE, errno 29.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  base::UniqueFd writer(pipe_fds[1]);
  EXPECT_EQ(outcome(base::UniqueFd(pipe_fds[0]), "doc.txt"), "open: Illegal seek (os error 29)");
}

// Lookup compares decoded names byte for byte: without the UTF-8 flag (0x0800) raw names are
// decoded as code page 437, with it as UTF-8 whose invalid bytes become U+FFFD. No folder
// stripping, case folding or slash trimming takes place.
TEST(ArchiveOpen, DecodesNames) {
  const auto named = [](std::string raw, std::uint16_t flags) {
    Entry e = entry(std::move(raw), text);
    e.flags = flags;
    return zip_writer::build(one(e));
  };
  struct NameCase {
    std::string_view name;
    std::string bytes;
    std::string lookup;
    std::string want;
  };
  const std::vector<NameCase> cases = {
      {"code page 437", named("caf\x82.txt", 0), "caf\xC3\xA9.txt", ok},
      {"code page 437 box drawing", named("\xC9\xCD\xBB", 0),
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", ok},
      {"code page 437 keeps control bytes", named("a\x01z", 0), "a\x01z", ok},
      {"code page 437 byte last of five", named("name\x82", 0), "name\xC3\xA9", ok},
      {"code page 437 byte last of twelve", named("readme-text\x82", 0), "readme-text\xC3\xA9", ok},
      {"code page 437 raw bytes do not match", named("caf\x82.txt", 0), "caf\x82.txt",
       "entry: specified file not found in archive"},
      {"UTF-8 flag", named("caf\xC3\xA9.txt", 0x0800), "caf\xC3\xA9.txt", ok},
      {"UTF-8 bytes without the flag read as code page 437", named("caf\xC3\xA9.txt", 0),
       "caf\xE2\x94\x9C\xE2\x8C\x90.txt", ok},
      {"invalid UTF-8 becomes U+FFFD",
       named("a\xFF"
             "b",
             0x0800),
       "a\xEF\xBF\xBD"
       "b",
       ok},
      {"folder", named("conf/doc.txt", 0), "doc.txt", "entry: specified file not found in archive"},
      {"letter case", named("Doc.txt", 0), "doc.txt", "entry: specified file not found in archive"},
      {"leading slash", named("/doc.txt", 0), "doc.txt",
       "entry: specified file not found in archive"},
      {"empty lookup", named("doc.txt", 0), "", "entry: specified file not found in archive"},
  };
  // `lookup` is the name asked for, which differs from the stored raw name where decoding changes
  // it.
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(c.bytes, c.lookup), c.want);
  }
}

// Entries that cannot be read, one encrypted and one of method 14, do not stop the archive from
// opening; they fail only when looked up, and the later of two doc.txt entries is the one read.
TEST(ArchiveOpen, LaterDuplicateWinsAndOthersDoNotMatter) {
  Archive a;
  a.entries.push_back(entry("doc.txt", "first"));
  Entry encrypted = entry("secret.bin", "x");
  // Bit 0 of the flags marks the entry as encrypted.
  encrypted.flags = 1;
  a.entries.push_back(encrypted);
  Entry odd = entry("odd.bin", "x");
  odd.method = 14;
  a.entries.push_back(odd);
  // The duplicate is DEFLATE-compressed, so reading "second" also shows the later header's method
  // is the one used.
  a.entries.push_back(entry("doc.txt", "second", 8));
  a.entries.push_back(entry("tail.txt", "third"));
  const std::string bytes = zip_writer::build(a);
  EXPECT_EQ(outcome(bytes, "doc.txt"), "text: second");
  EXPECT_EQ(outcome(bytes, "tail.txt"), "text: third");
  EXPECT_EQ(outcome(bytes, "secret.bin"),
            "entry: unsupported Zip archive: Password required to decrypt file");
  EXPECT_EQ(outcome(bytes, "odd.bin"),
            "entry: unsupported Zip archive: Compression method not supported");
}

// 300 entries, enough to span several strides of the name index; every 37th name is opened, and a
// name one past the last is not found.
TEST(ArchiveOpen, CountsEntries) {
  Archive a;
  for (int i = 0; i < 300; ++i) a.entries.push_back(entry("e" + std::to_string(i), "x"));
  auto archive = zip::Archive::open(test_support::memory_file(zip_writer::build(a)));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->entry_count(), 300U);
  for (int i = 0; i < 300; i += 37) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(archive->open_entry("e" + std::to_string(i)));
  }
  EXPECT_FALSE(archive->open_entry("e300"));
}

// Checks that run when an entry is opened: the encryption flag first, then the local header, then
// the method; each row with two faults shows which check comes first.
TEST(OpenEntry, ChecksInOrder) {
  const std::vector<Case> cases = {
      {"encrypted", build_with([](Archive& a) { a.entries[0].flags = 1; }),
       "entry: unsupported Zip archive: Password required to decrypt file"},
      {"encrypted before a bad local header", build_with([](Archive& a) {
         a.entries[0].flags = 1;
         a.entries[0].local_signature = 0;
       }),
       "entry: unsupported Zip archive: Password required to decrypt file"},
      {"encrypted whatever its method", build_with([](Archive& a) {
         a.entries[0].flags = 1;
         a.entries[0].method = 14;
       }),
       "entry: unsupported Zip archive: Password required to decrypt file"},
      {"local header marker", build_with([](Archive& a) { a.entries[0].local_signature = 1; }),
       "entry: invalid Zip archive: Invalid local file header"},
      {"local header before the method", build_with([](Archive& a) {
         a.entries[0].local_signature = 1;
         a.entries[0].method = 14;
       }),
       "entry: invalid Zip archive: Invalid local file header"},
      {"local header past the file",
       build_with([](Archive& a) { a.entries[0].header_offset = 100000; }),
       "entry: failed to fill whole buffer"},
      {"local header beyond any seek", build_with([](Archive& a) {
         // An offset of 2^63 is kept in the ZIP64 block; the seek to it fails with EINVAL, errno
         // 22, rather than reaching the end of the file.
         a.entries[0].zip64 = true;
         a.entries[0].header_offset = 0x8000000000000000ULL;
       }),
       "entry: Invalid argument (os error 22)"},
      {"method 14", build_with([](Archive& a) { a.entries[0].method = 14; }),
       "entry: unsupported Zip archive: Compression method not supported"},
      {"method 9", build_with([](Archive& a) { a.entries[0].method = 9; }),
       "entry: unsupported Zip archive: Compression method not supported"},
      {"AES field naming an unknown method", build_with([](Archive& a) {
         // With method 99 the AES field's own method number, 14 here, is checked as the entry's
         // method, before any check of the encryption flag.
         a.entries[0].method = 99;
         a.entries[0].central_extra = zip_writer::aes_extra(2, 0x4541, 3, 14);
       }),
       "entry: unsupported Zip archive: Compression method not supported"},
      {"AES field without the encryption flag", build_with([](Archive& a) {
         // An AES field whose method is 0 but without the encryption flag still cannot be read,
         // and fails with its own message rather than "Password required".
         a.entries[0].method = 99;
         a.entries[0].central_extra = zip_writer::aes_extra(2, 0x4541, 3, 0);
       }),
       "entry: unsupported Zip archive: AES encrypted file cannot be read without a password"},
      {"short ZIP64 block, then an AES block", build_with([](Archive& a) {
         // Escaped sizes with a ZIP64 block holding only one value must still let the walk reach
         // the AES block after it; the flag then gives "Password required".
         a.entries[0].flags = 1;
         a.entries[0].method = 99;
         a.entries[0].compressed_size = 0xFFFFFFFF;
         a.entries[0].uncompressed_size = 0xFFFFFFFF;
         a.entries[0].central_extra =
             zip_writer::zip64_extra({text.size()}) + zip_writer::aes_extra();
       }),
       "entry: unsupported Zip archive: Password required to decrypt file"},
      {"empty ZIP64 block, then an AES block", build_with([](Archive& a) {
         a.entries[0].flags = 1;
         a.entries[0].method = 99;
         a.entries[0].compressed_size = 0xFFFFFFFF;
         a.entries[0].uncompressed_size = 0xFFFFFFFF;
         a.entries[0].central_extra = zip_writer::zip64_extra({}) + zip_writer::aes_extra();
       }),
       "entry: unsupported Zip archive: Password required to decrypt file"},
      {"AES field with the encryption flag", build_with([](Archive& a) {
         a.entries[0].flags = 1;
         a.entries[0].method = 99;
         a.entries[0].central_extra = zip_writer::aes_extra();
       }),
       "entry: unsupported Zip archive: Password required to decrypt file"},
  };
  run(cases);

  // The local header's marker is whole but the file ends inside the header: the entry
  // points into the archive comment, which holds just the marker and two bytes.
  Archive a = one(entry("doc.txt", text));
  // The comment is the last 6 bytes: a whole local header marker and two more bytes, far short of
  // a local header's fixed 30 bytes.
  a.comment = std::string("PK\x03\x04") + "ab";
  const std::size_t size = zip_writer::build(a).size();
  // The first build measures the size, so the header offset points at the comment's marker.
  a.entries[0].header_offset = size - a.comment.size();
  EXPECT_EQ(outcome(zip_writer::build(a), "doc.txt"), "entry: failed to fill whole buffer");
}

// Every supported method with four contents: the short `text`, about 20000 lines of repeating
// text, 300000 letters that hardly compress, and the empty text.
TEST(ReadText, DecodesEveryMethod) {
  const std::string big = [] {
    std::string s;
    // Each line ends in a two-byte UTF-8 character, so multibyte characters also fall across the
    // decoders' output steps.
    for (int i = 0; i < 20000; ++i) s += "line " + std::to_string(i) + " \xD0\x96\n";
    return s;
  }();
  const std::string noisy = noisy_text(300000);
  for (const int method : {0, 8, 12, 93}) {
    for (const std::string_view content : {std::string_view(text), std::string_view(big),
                                           std::string_view(noisy), std::string_view()}) {
      SCOPED_TRACE(testing::Message() << "method " << method << ", " << content.size() << " bytes");
      EXPECT_EQ(outcome(zip_writer::build(
                            one(entry("doc.txt", content, static_cast<std::uint16_t>(method)))),
                        "doc.txt"),
                "text: " + std::string(content));
    }
  }
}

// Corrupt or mismatched entries must fail with the decoder's or reader's own message; rows ending
// in `ok` show where a mismatch is tolerated, such as a wrong declared size or trailing data after
// the stream.
TEST(ReadText, FailsWithTheDecoderText) {
  const auto with = [](std::uint16_t method, const std::function<void(Entry&)>& change) {
    Entry e = entry("doc.txt", text, method);
    change(e);
    return zip_writer::build(one(e));
  };
  // Cuts the compressed data to `n` bytes and declares that as its compressed size, so the reader
  // sees a consistent but truncated entry.
  const auto cut_to = [](std::size_t n) {
    return [n](Entry& e) {
      e.data.resize(n);
      e.compressed_size = n;
    };
  };
  // Adds `tail` after the compressed stream and counts it in the compressed size.
  const auto append = [](const std::string& tail) {
    return [tail](Entry& e) {
      e.data += tail;
      e.compressed_size = e.data.size();
    };
  };
  // é as the single Latin-1 byte 0xE9, which is not valid UTF-8 on its own.
  const std::string latin1 = "caf\xE9\n";
  // Its stream is longer than the streaming decoder's 64 KiB chunks and than the size
  // from which a stream is decoded whole.
  const std::string large = noisy_text(300000);
  // The CRC-32 and sizes are those of `large`, computed before `change` runs.
  const auto large_deflate = [&large](const std::function<void(Entry&)>& change) {
    Entry e = entry("doc.txt", large, 8);
    change(e);
    return build(one(e));
  };
  const std::vector<Case> cases = {
      {"wrong CRC", with(0, [](Entry& e) { e.crc32 ^= 1; }), "read: Invalid checksum"},
      {"wrong CRC, deflate", with(8, [](Entry& e) { e.crc32 ^= 1; }), "read: Invalid checksum"},
      {"not UTF-8", zip_writer::build(one(entry("doc.txt", latin1))),
       "read: stream did not contain valid UTF-8"},
      {"checksum wins over invalid UTF-8",
       [&] {
         // The checksum is checked before the UTF-8 check: with both wrong the checksum's message
         // is the one reported.
         Entry e = entry("doc.txt", latin1);
         e.crc32 ^= 1;
         return zip_writer::build(one(e));
       }(),
       "read: Invalid checksum"},
      {"stored data past the end of the file",
       with(0, [](Entry& e) { e.compressed_size = 1000000; }), "read: Invalid checksum"},
      {"stored data longer than its size", with(0, [](Entry& e) { e.compressed_size -= 1; }),
       "read: Invalid checksum"},
      {"declared size too small", with(8, [](Entry& e) { e.uncompressed_size = 1; }), ok},
      {"declared size too large", with(12, [](Entry& e) { e.uncompressed_size = 0xFFFFFFFE; }), ok},
      {"zstd larger than declared", with(93, [](Entry& e) { e.uncompressed_size = 5; }), ok},
      {"zstd larger than declared, then corrupt",
       with(93,
            [](Entry& e) {
              // A declared size of 5 bytes, far below what the frame holds, is only a hint:
              // reading still succeeds unless the frame itself is damaged, as the next row shows.
              e.uncompressed_size = 5;
              // Dropping the frame's last 2 bytes leaves it incomplete while its compressed size
              // stays consistent.
              e.data.resize(e.data.size() - 2);
              e.compressed_size = e.data.size();
            }),
       "read: incomplete frame"},
      {"deflate garbage", with(8, [](Entry& e) { e.data = "\xFF\xFF\xFF\xFF"; }),
       "read: corrupt deflate stream"},
      {"deflate cut short", with(8, cut_to(10)), "read: Invalid checksum"},
      {"deflate cut short after several input chunks",
       [] {
         // 300000 noisy letters make a DEFLATE stream of several 64 KiB input chunks; cutting it
         // in half ends the input in the middle of a later chunk.
         Entry e = entry("doc.txt", noisy_text(300000), 8);
         e.data.resize(e.data.size() / 2);
         e.compressed_size = e.data.size();
         return zip_writer::build(one(e));
       }(),
       "read: Invalid checksum"},
      {"deflate trailing data ignored", with(8, append("trailing junk")), ok},
      // Large streams are decoded whole first; whatever that cannot finish is decoded
      // again as a stream, with the stream's texts.
      {"large deflate", large_deflate([](Entry&) {}), "text: " + large},
      {"large deflate, trailing data ignored", large_deflate(append("trailing junk")),
       "text: " + large},
      {"large deflate, larger than declared",
       large_deflate([](Entry& e) { e.uncompressed_size = 1000; }), "text: " + large},
      {"large deflate, cut short", large_deflate(cut_to(100000)), "read: Invalid checksum"},
      {"large deflate, wrong CRC", large_deflate([](Entry& e) { e.crc32 ^= 1; }),
       "read: Invalid checksum"},
      {"large deflate, corrupt after a stored block",
       [&] {
         // Two stored blocks of 40,000 bytes, then a block of the reserved type 3.
         const std::string stored = std::string("\x00\x40\x9C\xBF\x63", 5) + large.substr(0, 40000);
         // The data is laid out by hand below, but the CRC-32 and sizes are those of the first
         // 80000 bytes of `large`.
         Entry e = entry("doc.txt", large.substr(0, 80000));
         e.method = 8;
         // The two 40000-byte stored blocks decode, then the bytes after them form a block the
         // decoder must refuse.
         e.data = stored + stored + "\xFF\xFF";
         e.compressed_size = e.data.size();
         return build(one(e));
       }(),
       "read: corrupt deflate stream"},
      {"large deflate, distance symbol 30 after stored blocks",
       [&] {
         // RFC 1951 has no distance symbol 30; libdeflate decodes one anyway, zlib does
         // not. The checksum is that of the stored part.
         const std::string stored = std::string("\x00\x40\x9C\xBF\x63", 5) + large.substr(0, 40000);
         // The expected text is the two stored parts, so the checksum matches only what the stored
         // blocks decode to.
         Entry e = entry("doc.txt", large.substr(0, 40000) + large.substr(0, 40000));
         e.method = 8;
         // The fixed block after the stored ones holds a match with distance symbol 30, which the
         // reader must refuse whichever decoder meets it.
         e.data = stored + stored + fixed_block_with_distance_30();
         e.compressed_size = e.data.size();
         e.uncompressed_size = 100000;  // room for what libdeflate makes of it
         return build(one(e));
       }(),
       "read: corrupt deflate stream"},
      {"deflate read only to its compressed size",
       with(8, [](Entry& e) { e.compressed_size -= 3; }), "read: Invalid checksum"},
      {"bzip2 not bzip2", with(12, [](Entry& e) { e.data = "BZx9" + e.data.substr(4); }),
       "read: bzip2: bz2 header missing"},
      {"bzip2 corrupt block",
       with(12, [](Entry& e) { e.data[12] = static_cast<char>(e.data[12] ^ 0x55); }),
       "read: bzip2: invalid data"},
      {"bzip2 cut short", with(12, cut_to(30)), "read: decompression not finished but EOF reached"},
      {"bzip2 empty", with(12, cut_to(0)), "read: decompression not finished but EOF reached"},
      {"bzip2 second stream ignored", with(12, append(bzip2_of("more"))), ok},
      {"zstd not zstd", with(93, [](Entry& e) { e.data = "not a frame"; }),
       "read: Unknown frame descriptor"},
      {"zstd cut short", with(93, cut_to(10)), "read: incomplete frame"},
      {"zstd empty", with(93, cut_to(0)), "read: incomplete frame"},
      {"zstd two frames",
       [] {
         // The first frame comes from `entry`; a second frame is appended and the sizes and CRC-32
         // are reset to those of both halves.
         Entry e = entry("doc.txt", "first half, ", 93);
         e.data += zstd_of("second half");
         e.compressed_size = e.data.size();
         // 23 bytes: "first half, " is 12 and "second half" is 11.
         e.uncompressed_size = 23;
         e.crc32 = zip_writer::crc32_of("first half, second half");
         return zip_writer::build(one(e));
       }(),
       "text: first half, second half"},
      {"zstd trailing garbage", with(93, append("xxxxxx")), "read: Unknown frame descriptor"},
      {"zstd checksum",
       [] {
         // A frame with a content checksum, which ZSTD_compress does not add by default.
         std::string frame(ZSTD_compressBound(text.size()), '\0');
         ZSTD_CCtx* cctx = ZSTD_createCCtx();
         ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
         frame.resize(ZSTD_compress2(cctx, frame.data(), frame.size(), text.data(), text.size()));
         ZSTD_freeCCtx(cctx);
         // With the checksum flag set the frame ends in its 4-byte content checksum, so flipping
         // the last byte damages only that checksum and libzstd's checksum message is reported.
         frame.back() = static_cast<char>(frame.back() ^ 1);
         Entry e = entry("doc.txt", text);
         e.method = 93;
         e.data = frame;
         e.compressed_size = frame.size();
         return zip_writer::build(one(e));
       }(),
       "read: Restored data doesn't match checksum"},
  };
  // Each row reads doc.txt and compares the whole outcome string.
  run(cases);
}

// Frames of the formats before the standard, each with one raw block holding `text`:
// libzstd still decodes them, the reader must not hand them over.
std::string legacy_zstd_frame(char version, std::string_view header) {
  // The four bytes are the standard zstd magic in file order, its first byte replaced by
  // `version`; `header` supplies the rest of that format's frame header.
  std::string frame = std::string("\x00\xB5\x2F\xFD", 4) + std::string(header);
  frame[0] = version;
  const std::size_t size = text.size();
  // The 3-byte block header holds the size big-endian in its low bits, with 0x40 in the top byte
  // marking a raw block.
  frame += static_cast<char>(0x40 | (size >> 16));  // a raw block
  frame += static_cast<char>((size >> 8) & 0xFF);
  frame += static_cast<char>(size & 0xFF);
  frame += text;
  frame += std::string("\xC0\x00\x00", 3);  // the end block
  return frame;
}

// A skippable frame (RFC 8878) with magic 0x184D2A50 + `variant` and `length` bytes.
std::string skippable_frame(std::uint8_t variant, std::size_t length) {
  // The magic's first byte is replaced by 0x50 + `variant`; `variant` ranges over 0 to 15 here.
  std::string frame = std::string("\x50\x2A\x4D\x18", 4);
  frame[0] = static_cast<char>(0x50 + variant);
  // The frame size is 4 bytes little-endian, followed by that many filler bytes.
  for (int shift = 0; shift < 32; shift += 8) frame += static_cast<char>((length >> shift) & 0xFF);
  return frame + std::string(length, 's');
}

TEST(ReadText, TakesOnlyStandardAndSkippableZstdFrames) {
  // The entry's CRC-32 and declared size stay those of `text`, so any accepted data must decode to
  // exactly `text`.
  const auto with_data = [](const std::string& data) {
    Entry e = entry("doc.txt", text, 93);
    e.data = data;
    e.compressed_size = data.size();
    return zip_writer::build(one(e));
  };
  const std::string standard = zstd_of(text);
  const std::string unknown = "read: Unknown frame descriptor";
  // The entry is read in chunks of 64 KiB: this frame puts the next magic across two.
  const std::string across_chunks = skippable_frame(0, std::size_t{64} * 1024 - 8 - 2);
  // Frames from before the standard must fail even where libzstd could decode them, after a
  // standard frame or behind a skippable one; skippable frames before and after the standard frame
  // are passed over.
  const std::vector<Case> cases = {
      {"v0.5 frame", with_data(legacy_zstd_frame('\x25', std::string_view("\x00", 1))), unknown},
      {"v0.6 frame", with_data(legacy_zstd_frame('\x26', std::string_view("\x00", 1))), unknown},
      {"v0.7 frame", with_data(legacy_zstd_frame('\x27', std::string_view("\x00\x00", 2))),
       unknown},
      {"v0.7 frame after a standard one",
       with_data(zstd_of("") + legacy_zstd_frame('\x27', std::string_view("\x00\x00", 2))),
       unknown},
      {"skippable frame first", with_data(skippable_frame(0, 5) + standard), ok},
      {"last skippable magic, empty", with_data(skippable_frame(15, 0) + standard), ok},
      {"skippable frame last", with_data(standard + skippable_frame(7, 3)), ok},
      {"magic across two chunks", with_data(across_chunks + standard), ok},
      {"v0.7 magic across two chunks",
       with_data(across_chunks + legacy_zstd_frame('\x27', std::string_view("\x00\x00", 2))),
       unknown},
      {"cut inside the magic", with_data(standard + standard.substr(0, 3)),
       "read: incomplete frame"},
  };
  run(cases);
}

TEST(ReadText, GrowsPastAnUnderstatedSize) {
  // 8 MiB of text whose entry claims a size of 0: the buffer must grow, and a
  // high-ratio stream is just read.
  const std::string content(8 << 20, 'a');
  // Each compressed method with a declared size of 0: 8 MiB of 'a' must still come out whole.
  for (const int method : {8, 12, 93}) {
    SCOPED_TRACE(method);
    Entry e = entry("doc.txt", content, static_cast<std::uint16_t>(method));
    e.uncompressed_size = 0;
    auto archive = zip::Archive::open(test_support::memory_file(zip_writer::build(one(e))));
    ASSERT_TRUE(archive);
    auto reader = archive->open_entry("doc.txt");
    ASSERT_TRUE(reader);
    auto got = std::move(*reader).read_text();
    ASSERT_TRUE(got);
    // The view is compared with `==` instead of EXPECT_EQ, so a failure does not print 8 MiB.
    EXPECT_TRUE(got->view() == content);
  }
}

// An entry of many megabytes, DEFLATE's decoded in one call first: its checksum is the
// whole text's in every method, and a wrong one fails as it does when streamed.
TEST(ReadText, ChecksTheChecksumOfAnEntryOfManyMegabytes) {
  // 9 MiB of noisy letters, above the size from which DEFLATE is decoded in one call first.
  const std::string content = noisy_text(std::size_t{9} << 20);
  for (const int method : {0, 8, 93}) {
    for (const bool wrong : {false, true}) {
      SCOPED_TRACE(std::to_string(method) + (wrong ? ", wrong CRC" : ""));
      Entry e = entry("doc.txt", content, static_cast<std::uint16_t>(method));
      // Flipping the top bit changes the declared CRC-32 while leaving the data readable, so only
      // the checksum can fail.
      if (wrong) e.crc32 ^= 0x80000000U;
      auto archive = zip::Archive::open(test_support::memory_file(zip_writer::build(one(e))));
      ASSERT_TRUE(archive);
      auto reader = archive->open_entry("doc.txt");
      ASSERT_TRUE(reader);
      // A failure must be the checksum's error whether the text was decoded in one call or
      // streamed.
      auto got = std::move(*reader).read_text();
      if (wrong) {
        ASSERT_FALSE(got);
        EXPECT_EQ(base::to_string(got.error()), "Invalid checksum");
      } else {
        ASSERT_TRUE(got);
        EXPECT_TRUE(got->view() == content);
      }
    }
  }
}

// Bombs: a few KiB that decode to `mebibytes` MiB of spaces, built a MiB at a time so
// that the test never holds the decoded text.
const std::string mebibyte_of_spaces(std::size_t{1} << 20, ' ');

// CRC-32 of `mebibytes` MiB of spaces followed by `extra_bytes` more, built by chaining zlib's
// crc32 over the same buffer, so the large text is never held.
std::uint32_t crc_of_spaces(std::size_t mebibytes, std::size_t extra_bytes = 0) {
  uLong crc = 0;
  for (std::size_t i = 0; i < mebibytes; ++i) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(mebibyte_of_spaces.data()), 1U << 20);
  }
  // With `extra_bytes` of 0 this call leaves `crc` unchanged.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(mebibyte_of_spaces.data()),
              static_cast<uInt>(extra_bytes));
  return static_cast<std::uint32_t>(crc);
}

// Once the window holds only spaces, every further MiB compresses to the same bytes
// after a sync flush, so the stream is the first MiB, copies of the second, and a final
// empty block. Empty if zlib ever stops repeating itself.
std::string deflate_bomb(std::size_t mebibytes) {
  // Raw DEFLATE (negative window bits) at level 9, the form a Zip entry stores.
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  const auto next_mebibyte = [&z] {
    // deflateBound gives room for one MiB in a single call.
    std::string out(deflateBound(&z, 1U << 20), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mebibyte_of_spaces.data()));
    z.avail_in = 1U << 20;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // A sync flush ends each MiB on a byte boundary, so the outputs for separate MiB can be joined
    // one after another.
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  std::string stream = next_mebibyte();
  const std::string repeated = next_mebibyte();
  // The third MiB's output must equal the second's, or copying the second would not give a valid
  // stream.
  const bool repeats = next_mebibyte() == repeated;
  deflateEnd(&z);
  if (!repeats) return "";
  // The first MiB is already in `stream`, so mebibytes - 1 copies of the second follow it.
  for (std::size_t i = 1; i < mebibytes; ++i) stream += repeated;
  return stream + std::string("\x03\x00", 2);
}

std::string zstd_bomb(std::size_t mebibytes, std::size_t extra_bytes = 0) {
  // Streams `mebibytes` MiB of spaces into a single frame, then `extra_bytes` more, keeping only
  // the compressed output.
  ZSTD_CCtx* context = ZSTD_createCCtx();
  std::string out;
  std::string buffer(ZSTD_CStreamOutSize(), '\0');
  const auto feed = [&](std::string_view data, ZSTD_EndDirective mode) {
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    for (;;) {
      ZSTD_outBuffer o{buffer.data(), buffer.size(), 0};
      // Each call may consume only part of the input or leave output pending, so `feed` loops
      // until its condition holds.
      const std::size_t left = ZSTD_compressStream2(context, &o, &in, mode);
      out.append(buffer.data(), o.pos);
      // When continuing, stop once the input is consumed; when ending, stop once
      // ZSTD_compressStream2 returns 0, meaning the frame is fully flushed.
      if (mode == ZSTD_e_end ? left == 0 : in.pos == in.size) return;
    }
  };
  for (std::size_t i = 0; i < mebibytes; ++i) feed(mebibyte_of_spaces, ZSTD_e_continue);
  // The last feed ends the frame; with `extra_bytes` of 0 it only flushes and closes it.
  feed(std::string_view(mebibyte_of_spaces).substr(0, extra_bytes), ZSTD_e_end);
  ZSTD_freeCCtx(context);
  return out;
}

std::string bzip2_bomb(std::size_t mebibytes) {
  bz_stream bz{};
  // Block size 1, the smallest, with verbosity 0 and the default work factor.
  BZ2_bzCompressInit(&bz, 1, 0, 0);
  std::string out;
  std::string buffer(std::size_t{1} << 16, '\0');
  const auto feed = [&](std::size_t bytes, int action) {
    bz.next_in = const_cast<char*>(mebibyte_of_spaces.data());
    bz.avail_in = static_cast<unsigned>(bytes);
    for (;;) {
      bz.next_out = buffer.data();
      bz.avail_out = static_cast<unsigned>(buffer.size());
      const int rc = BZ2_bzCompress(&bz, action);
      out.append(buffer.data(), buffer.size() - bz.avail_out);
      // BZ_RUN stops once all input is taken; BZ_FINISH repeats until the stream is complete.
      if (action == BZ_FINISH ? rc == BZ_STREAM_END : bz.avail_in == 0) return;
    }
  };
  for (std::size_t i = 0; i < mebibytes; ++i) feed(1U << 20, BZ_RUN);
  // No input on the last call: BZ_FINISH only flushes and closes the stream.
  feed(0, BZ_FINISH);
  BZ2_bzCompressEnd(&bz);
  return out;
}

// An entry of `data` (already compressed) that decodes to `size` bytes with `crc`.
Entry packed(std::string data, std::uint16_t method, std::uint64_t size, std::uint32_t crc) {
  Entry e;
  e.name = "doc.txt";
  e.method = method;
  e.data = std::move(data);
  e.compressed_size = e.data.size();
  e.uncompressed_size = size;
  e.crc32 = crc;
  e.zip64 = true;
  return e;
}

// Like `outcome`, with the text given by its length: these texts are large.
std::string outcome_by_size(std::string_view bytes) {
  // Reads doc.txt like `outcome` but reports a successful read only by its byte count.
  auto archive = zip::Archive::open(test_support::memory_file(bytes));
  if (!archive) return "open: " + base::to_string(archive.error());
  auto entry = archive->open_entry("doc.txt");
  if (!entry) return "entry: " + base::to_string(entry.error());
  auto decoded = std::move(*entry).read_text();
  if (!decoded) return "read: " + base::to_string(decoded.error());
  return "text of " + std::to_string(decoded->size()) + " bytes";
}

// Every case runs in a child that may map 256 MiB more than at its start: the cap and
// what decoding needs besides, with room to spare, but not a buffer that follows the
// declared size or the data.
TEST(ReadText, DecodesNoMoreThanTheEntryCap) {
  // The cap is 64 MiB, and a 3 GiB declared size is well beyond it.
  constexpr std::size_t mib = std::size_t{1} << 20;
  constexpr std::size_t cap = 64 * mib;
  constexpr std::uint64_t three_gib = std::uint64_t{3} << 30;
  // 256 MiB of spaces in a few KiB of DEFLATE; the assertion guards against zlib's output not
  // repeating, which would leave the stream empty.
  const std::string deflate = deflate_bomb(256);
  ASSERT_FALSE(deflate.empty());
  const std::string zstd = zstd_bomb(256);
  const std::uint32_t crc = crc_of_spaces(256);
  // 512 KiB of 0xFF bytes, which none of the three decoders accepts as its format.
  const std::string garbage(std::size_t{512} * 1024, '\xFF');
  const std::string too_large = "read: entry larger than 64 MiB";
  const std::vector<Case> cases = {
      // The declared size is a hint: it reserves no more than the cap, and the data
      // fails with its own text.
      {"DEFLATE garbage declaring 3 GiB", build(one(packed(garbage, 8, three_gib, 0))),
       "read: corrupt deflate stream"},
      {"bzip2 garbage declaring 3 GiB", build(one(packed(garbage, 12, three_gib, 0))),
       "read: bzip2: bz2 header missing"},
      {"zstd garbage declaring 3 GiB", build(one(packed(garbage, 93, three_gib, 0))),
       "read: Unknown frame descriptor"},
      // Decoding stops once the cap is passed, whatever the entry declares.
      {"DEFLATE bomb", build(one(packed(deflate, 8, 256 * mib, crc))), too_large},
      {"DEFLATE bomb declaring 1 byte", build(one(packed(deflate, 8, 1, crc))), too_large},
      {"bzip2 bomb", build(one(packed(bzip2_bomb(65), 12, 65 * mib, crc_of_spaces(65)))),
       too_large},
      {"zstd bomb", build(one(packed(zstd, 93, 256 * mib, crc))), too_large},
      {"zstd bomb declaring 0 bytes", build(one(packed(zstd, 93, 0, crc))), too_large},
      {"the cap itself", build(one(packed(zstd_bomb(64), 93, cap, crc_of_spaces(64)))),
       "text of " + std::to_string(cap) + " bytes"},
      {"the cap and one byte",
       build(one(packed(zstd_bomb(64, 1), 93, cap + 1, crc_of_spaces(64, 1)))), too_large},
      {"the cap and one byte, wrong checksum", build(one(packed(zstd_bomb(64, 1), 93, cap + 1, 0))),
       too_large},
  };
  // Each case runs in a child that may map 256 MiB beyond its start: a reader that reserved the
  // declared 3 GiB or decoded a whole 256 MiB bomb would run out of memory instead of returning
  // the expected string.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        test_support::run_with_memory_limit(256 * mib, [&c] { return outcome_by_size(c.bytes); }),
        c.want);
  }
}

// F_GETFD fails with EBADF only for a descriptor that is not open; any other result counts as
// open.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// A failed open must close the descriptor it was given; a successful one keeps it open through
// lookups, a read and a move of the archive, and closes it when the last owner leaves scope.
TEST(ArchiveOpen, ClosesTheFileOnEveryPath) {
  struct FdCase {
    std::string_view name;
    std::string bytes;
    bool opens;
  };
  const std::vector<FdCase> cases = {
      {"not an archive", "short", false},
      {"bad central header", build_with([](Archive& a) { a.entry_count = 2; }), false},
      {"valid", zip_writer::build(one(entry("doc.txt", text))), true},
  };
  for (const FdCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The number is taken before `file` is moved into the archive, so it can still be checked
    // afterwards.
    base::UniqueFd file = test_support::memory_file(c.bytes);
    const int fd = file.get();
    ASSERT_TRUE(is_open(fd));
    {
      auto archive = zip::Archive::open(std::move(file));
      EXPECT_EQ(archive.has_value(), c.opens);
      // An archive that fails to open has already closed the descriptor by the time the error is
      // returned.
      EXPECT_EQ(is_open(fd), c.opens);
      if (archive) {
        EXPECT_FALSE(archive->open_entry("missing"));
        auto reader = archive->open_entry("doc.txt");
        ASSERT_TRUE(reader);
        EXPECT_TRUE(std::move(*reader).read_text());
        // After the move the descriptor still belongs to `moved`, which destroys it at the end of
        // the block.
        zip::Archive moved = std::move(*archive);
        EXPECT_TRUE(is_open(fd));
      }
    }
    // Both the moved-from archive and `moved` are gone, so the descriptor must be closed.
    EXPECT_FALSE(is_open(fd));
  }
}

// A file that cannot be opened reads as an empty string, which the callers below assert against.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Archives written by real tools; make_fixtures.sh made them from document.txt.
TEST(RealArchives, ReadTheirEntries) {
  // LS_ZIP_FIXTURES_DIR names the fixtures directory; it must be defined when this file is
  // compiled.
  const std::string dir = LS_ZIP_FIXTURES_DIR;
  const std::string document = read_file(dir + "/document.txt");
  ASSERT_FALSE(document.empty());
  struct FixtureCase {
    std::string_view file;
    std::string_view entry;
    std::string want;
  };
  const std::vector<FixtureCase> cases = {
      {"infozip-stored.zip", "document.txt", "text: " + document},
      {"infozip-deflate.zip", "document.txt", "text: " + document},
      {"infozip-bzip2.zip", "document.txt", "text: " + document},
      {"infozip-comment.zip", "document.txt", "text: " + document},
      {"infozip-folder.zip", "document.txt", "entry: specified file not found in archive"},
      {"infozip-folder.zip", "docs/document.txt", "text: " + document},
      {"jar.jar", "document.txt", "text: " + document},
      {"jar.jar", "META-INF/MANIFEST.MF", "text: " + read_file(dir + "/jar-manifest.txt")},
      {"infozip-zip64.zip", "document.txt", "text: " + document},
      {"python-stored.zip", "document.txt", "text: " + document},
      {"python-deflated.zip", "document.txt", "text: " + document},
      {"python-bzip2.zip", "document.txt", "text: " + document},
      {"python-lzma.zip", "document.txt",
       "entry: unsupported Zip archive: Compression method not supported"},
      {"python-zip64.zip", "document.txt", "text: " + document},
      {"zstd.zip", "document.txt", "text: " + document},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = read_file(dir + "/" + std::string(c.file));
    // An empty file means the fixture is not there, so the case stops instead of comparing
    // outcomes.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(outcome(bytes, c.entry), c.want);
  }
}

}  // namespace

namespace {

// The `nth` (from 0) of the names "other-0", "other-1"... whose index tag is that of
// `name`: the index cannot tell them apart, only the headers can.
std::string name_tagged_like(std::string_view name, int nth = 0) {
  // Counts up from "other-0" and returns the candidate once `nth` earlier matching names have been
  // passed over; the post-decrement skips exactly `nth` matches.
  for (int i = 0;; ++i) {
    std::string other = "other-" + std::to_string(i);
    if (zip::NameIndex::tag(other) == zip::NameIndex::tag(name) && nth-- == 0) return other;
  }
}

// Archives that large are not built in a test, so the index is checked alone: offsets
// past 4 GiB are kept whole, and a lookup goes back stride by stride past tags that
// match by chance.
TEST(NameIndex, FindsStridesByTag) {
  constexpr std::size_t stride = zip::NameIndex::stride;
  // `alike` shares its tag with "wanted", so the index cannot tell the two apart.
  const std::string alike = name_tagged_like("wanted");
  zip::NameIndex index;
  for (std::size_t i = 0; i < 2 * stride + 5; ++i) {
    const std::string name = i == 3 ? "wanted" : i == stride + 7 ? alike : "n" + std::to_string(i);
    // Offsets step by 1 GiB from 1000, so every entry from the fifth on has an offset past 4 GiB,
    // which must be kept whole.
    index.add(name, 1000 + i * (1ULL << 30));
  }
  ASSERT_EQ(index.size(), 2 * stride + 5);
  const zip::NameIndex::Tag tag = zip::NameIndex::tag("wanted");
  // Searching back from the end finds the second stride, which holds `alike` at stride + 7.
  const auto later = index.last_stride_with(tag, index.size());
  ASSERT_TRUE(later);
  EXPECT_EQ(later->first, stride);
  // `end` is one past the last entry in the stride that may match: stride + 7 + 1.
  EXPECT_EQ(later->end, stride + 8);
  EXPECT_EQ(later->offset, 1000 + stride * (1ULL << 30));
  // `next_offset` is the offset of the next stride's first entry, where reading this stride's
  // headers stops.
  EXPECT_EQ(later->next_offset, std::optional<std::uint64_t>(1000 + 2 * stride * (1ULL << 30)));
  EXPECT_TRUE(index.is_candidate(stride + 7, tag));
  EXPECT_FALSE(index.is_candidate(stride + 6, tag));
  // The search resumes before the second stride and reaches the first, which holds "wanted" at
  // index 3, so `end` is 4.
  const auto earlier = index.last_stride_with(tag, later->first);
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier->first, 0U);
  EXPECT_EQ(earlier->end, 4U);
  EXPECT_EQ(earlier->offset, 1000U);
  // No stride before the first, so the search ends.
  EXPECT_EQ(index.last_stride_with(tag, earlier->first), std::nullopt);
  // A name in the last stride has no following stride, so its `next_offset` is empty.
  const auto last = index.last_stride_with(zip::NameIndex::tag("n130"), index.size());
  ASSERT_TRUE(last);
  EXPECT_EQ(last->first, 2 * stride);
  EXPECT_EQ(last->next_offset, std::nullopt);
}

// Headers of every length (names, extra fields, comments) over several strides of the
// index: each entry is found from its stride's first header, the last duplicate wins over
// those before it in its stride and in others, and a name sharing its tag with later
// ones, in its own stride and in another, is still found.
TEST(ArchiveOpen, FindsEntriesAcrossStrides) {
  // 3 strides and 10 more entries, each with varied lengths of name, extra field and comment, so
  // headers are walked at many different offsets.
  constexpr std::size_t stride = zip::NameIndex::stride;
  const std::string alike = name_tagged_like("early");
  Archive a;
  for (std::size_t i = 0; i < 3 * stride + 10; ++i) {
    // Up to 6 'x' bytes make the name lengths vary with `i`.
    std::string name = "entry-" + std::to_string(i) + std::string(i % 7, 'x');
    // "dup" at four places across three strides; the last, at 2 * stride + 30, must win.
    if (i == 5 || i == stride + 6 || i == 2 * stride + 2 || i == 2 * stride + 30) name = "dup";
    if (i == 9) name = "early";
    // A second name with the tag of "early" in the same stride as "early" itself.
    if (i == 20) name = name_tagged_like("early", 1);
    if (i == 2 * stride + 9) name = alike;
    Entry e = entry(name, "content " + std::to_string(i));
    const auto extra = static_cast<char>(i % 5);
    // Each extra field is a 2-byte id, a 2-byte length of i % 5 and that many bytes.
    e.central_extra = std::string("\xFE\xCA") + extra + '\0' + std::string(i % 5, 'e');
    e.comment = std::string(i % 11, 'c');
    a.entries.push_back(e);
  }
  const std::string bytes = zip_writer::build(a);
  // The first, second and last entries of the first stride, the first two of the second, and the
  // very last entry of the archive.
  for (const std::size_t i : {0UL, 1UL, stride - 1, stride, stride + 1, 3 * stride + 9}) {
    SCOPED_TRACE(i);
    const std::string name = "entry-" + std::to_string(i) + std::string(i % 7, 'x');
    EXPECT_EQ(outcome(bytes, name), "text: content " + std::to_string(i));
  }
  EXPECT_EQ(outcome(bytes, "dup"), "text: content " + std::to_string(2 * stride + 30));
  EXPECT_EQ(outcome(bytes, "early"), "text: content 9");
  // `alike`, in the third stride, comes after "early" and shares its tag, yet each name finds its
  // own entry.
  EXPECT_EQ(outcome(bytes, alike), "text: content " + std::to_string(2 * stride + 9));
  EXPECT_EQ(outcome(bytes, name_tagged_like("early", 1)), "text: content 20");
  // The third name tagged like "early" is not in the archive, so stepping back through the strides
  // with tag matches must end in "not found".
  EXPECT_EQ(outcome(bytes, name_tagged_like("early", 2)),
            "entry: specified file not found in archive");
}

}  // namespace
