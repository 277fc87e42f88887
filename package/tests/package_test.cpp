/*
 * Checks the error types and unpack_license end to end. Table tests pin the kind() value and the
 * exact rendered text of LicenseError and RunError for each kind. Further tests build archives in
 * memory, hand them to unpack_license as descriptors, and check the license or the error text.
 * They also check that the descriptor is closed afterwards, and that an entry one byte over the
 * size cap fails as a read error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <zstd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_sink.h"
#include "package/license_error.h"
#include "package/run_error.h"
#include "package/unpack_license.h"
#include "test_support/limited_child.h"
#include "test_support/memory_file.h"
#include "test_support/zip_writer.h"

namespace {

using package::LicenseError;
using package::RunError;

// The Unpack cases show that a cause which itself wraps another error, such as an I/O error inside
// an archive error, still gets the Unpack prefix only once, followed by the inner text.
TEST(LicenseError, EachKindWritesItsPrefixOnceThenTheCause) {
  struct Case {
    const char* name;
    LicenseError error;
    LicenseError::Kind kind;
    std::string want;
  };
  const Case cases[] = {
      {"unpack around a missing entry", LicenseError(zip::ArchiveError::not_found()),
       LicenseError::Kind::Unpack,
       "Unable to unpack data from archive: specified file not found in archive"},
      {"unpack around a malformed archive",
       LicenseError(zip::ArchiveError(zip::ArchiveError::Detail::NoEndRecord)),
       LicenseError::Kind::Unpack,
       "Unable to unpack data from archive: invalid Zip archive: Could not find central "
       "directory end"},
      {"unpack around an I/O failure",
       LicenseError(zip::ArchiveError(base::IoError::unexpected_eof())), LicenseError::Kind::Unpack,
       "Unable to unpack data from archive: failed to fill whole buffer"},
      {"read around a checksum", LicenseError(base::IoError::decode("Invalid checksum")),
       LicenseError::Kind::ReadIo, "I/O error while reading packed data file: Invalid checksum"},
      {"read around an OS error", LicenseError(base::IoError(base::OsError(EIO))),
       LicenseError::Kind::ReadIo,
       "I/O error while reading packed data file: Input/output error (os error 5)"},
      {"record keeps its line breaks",
       LicenseError(license::TomlReadError::missing_field("valid_thru", "a = 1\n")),
       LicenseError::Kind::ReadToml,
       "Unable to read Toml as license data: TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | a = 1\n"
       "  | ^\n"
       "missing field `valid_thru`\n"},
      {"record out of memory, as an OS error with no text of the record",
       LicenseError(license::TomlReadError::out_of_memory()), LicenseError::Kind::ReadToml,
       "Unable to read Toml as license data: Cannot allocate memory (os error 12)\n"},
  };
  // SCOPED_TRACE names the failing case in the report, since one pair of expectations is shared by
  // all cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(base::to_string(c.error), c.want);
  }
}

// License keeps the LicenseError's prefix and OpenFile shows the bare OS text; only WriteOutput
// puts a prefix of RunError's own before the OS error.
TEST(RunError, RendersItsCauseWithoutAPrefixOfItsOwn) {
  struct Case {
    const char* name;
    RunError error;
    RunError::Kind kind;
    std::string want;
  };
  const Case cases[] = {
      {"open", RunError::open_file(base::OsError(ENOENT)), RunError::Kind::OpenFile,
       "No such file or directory (os error 2)"},
      {"license", RunError(LicenseError(zip::ArchiveError::not_found())), RunError::Kind::License,
       "Unable to unpack data from archive: specified file not found in archive"},
      {"write", RunError::write_output(base::OsError(EPIPE)), RunError::Kind::WriteOutput,
       "Unable to write the summary to standard output: Broken pipe (os error 32)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(base::to_string(c.error), c.want);
  }
}

// A one-entry stored archive.
std::string stored_archive(std::string_view name, std::string_view data) {
  zip_writer::Archive archive;
  archive.entries.push_back(zip_writer::stored_entry(std::string(name), data));
  return zip_writer::build(archive);
}

// The valid case must accept this record; the test then reads back user_name and the single
// metric.
constexpr std::string_view record =
    "license_start = \"2024-02-01\"\nuser_name = \"u\"\nuser_code = \"c\"\n"
    "product_name = \"p\"\nproduct_code = \"pc\"\nbargain_code = \"b\"\nmajor_release = 1\n"
    "minor_release = 2\nedition = \"e\"\nlicense_type = \"t\"\nproduct_type = \"x\"\n"
    "valid_thru = inf\nmetrics = { seats = 3 }\n";

TEST(UnpackLicense, ReadsTheRecordAndClosesTheFileOnEveryPath) {
  struct Case {
    const char* name;
    std::string archive;
    std::string want_error;  // empty: a license is expected
  };
  // The entry asked for is always "license.toml", so "License.toml", which differs only in case,
  // is expected to be not found, and 40 'x' bytes have no central directory end to find.
  const Case cases[] = {
      {"valid", stored_archive("license.toml", record), ""},
      {"not an archive", std::string(40, 'x'),
       "Unable to unpack data from archive: invalid Zip archive: Could not find central "
       "directory end"},
      {"no such entry", stored_archive("License.toml", record),
       "Unable to unpack data from archive: specified file not found in archive"},
      {"not UTF-8", stored_archive("license.toml", "\xFF"),
       "I/O error while reading packed data file: stream did not contain valid UTF-8"},
      {"bad record", stored_archive("license.toml", "x = 1"),
       "Unable to read Toml as license data: TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | x = 1\n"
       "  | ^\n"
       "unknown field `x`, expected one of `hid`, `system_uuid`, `lid`, `license_start`, "
       "`support_start`, `support_stop`, `user_name`, `user_code`, `product_name`, "
       "`product_code`, `bargain_code`, `major_release`, `minor_release`, `edition`, "
       "`license_type`, `product_type`, `valid_thru`, `metrics`\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::UniqueFd file = test_support::memory_file(c.archive);
    // The raw number is kept before the move so that, after the call, fcntl(F_GETFD) returning -1
    // shows the descriptor was closed, whatever the outcome.
    const int raw = file.get();
    const auto result = package::unpack_license(std::move(file), "license.toml");
    EXPECT_EQ(fcntl(raw, F_GETFD), -1) << "the package file was left open";
    if (c.want_error.empty()) {
      ASSERT_TRUE(result) << base::to_string(result.error());
      EXPECT_EQ(result->user_name(), "u");
      ASSERT_EQ(result->metrics().size(), 1U);
      // The key seats from the record is expected back as "SEATS".
      EXPECT_EQ(result->metrics()[0].name, "SEATS");
    } else {
      // A failed case must render exactly the expected text, including the line breaks of the TOML
      // report.
      ASSERT_FALSE(result);
      EXPECT_EQ(base::to_string(result.error()), c.want_error);
    }
  }
}

// The entry cap reaches the user as a read error. The package is made here and read in a
// child whose address space may grow by 256 MiB.
TEST(UnpackLicense, AnEntryPastTheCapIsAReadError) {
  // 64 << 20 is 67,108,864, the 64 MiB cap, so the entry holds 67,108,865 bytes.
  const std::size_t size = (std::size_t{64} << 20) + 1;  // one byte past the cap
  zip_writer::Entry entry;
  entry.name = "license.toml";
  entry.method = 93;
  // The content is all spaces, so the zstd-compressed data at level 1 stays small while the
  // declared uncompressed size is past the cap.
  entry.data = [size] {
    const std::string content(size, ' ');
    std::string out(ZSTD_compressBound(size), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), content.data(), size, 1));
    return std::string(out);
  }();
  entry.compressed_size = entry.data.size();
  entry.uncompressed_size = size;
  zip_writer::Archive archive;
  archive.entries.push_back(entry);
  const std::string package = zip_writer::build(archive);
  // The read runs in a child whose address space may grow by at most 256 MiB, four times the cap;
  // only the result text returns to the parent for the check.
  const std::string got = test_support::run_with_memory_limit(std::size_t{256} << 20, [&] {
    const auto result = package::unpack_license(test_support::memory_file(package), "license.toml");
    return result ? std::string("a license") : base::to_string(result.error());
  });
  EXPECT_EQ(got, "I/O error while reading packed data file: entry larger than 64 MiB");
}

}  // namespace
