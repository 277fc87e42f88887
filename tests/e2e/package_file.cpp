/*
 * Builds test license packages on disk. Each is a zip archive with one DEFLATE-compressed
 * license.toml entry, optionally altered by a callback, and written to a uniquely named temporary
 * file that the destructor removes. A helper supplies a complete record with caller-given metric
 * lines.
 */
#include "package_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "test_support/deflate.h"

namespace e2e {

PackageFile::PackageFile(std::string_view record,
                         const std::function<void(zip_writer::Archive&)>& change) {
  // The process id plus a per-process counter keeps file names apart across objects and across
  // test processes running at the same time.
  static int made = 0;
  path_ = testing::TempDir() + "package-" + std::to_string(getpid()) + "-" +
          std::to_string(made++) + ".zip";
  zip_writer::Archive archive;
  // Method 8 is DEFLATE, and the entry gets both the plain record and its raw-deflated bytes.
  archive.entries.push_back(
      zip_writer::encoded_entry("license.toml", record, 8, test_support::deflate_raw(record)));
  if (change) change(archive);
  const std::string bytes = zip_writer::build(archive);
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  EXPECT_NE(file, nullptr) << path_;
  // A failed open counts as a test failure and leaves no file behind.
  if (file == nullptr) return;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

PackageFile::~PackageFile() { std::remove(path_.c_str()); }

std::string record_with_metrics(std::string_view metrics) {
  std::string record =
      "lid = \"00000000-0000-4000-8000-000000000000\"\nlicense_start = \"2024-01-05\"\n"
      "user_name = \"u\"\nuser_code = \"\"\nproduct_name = \"p\"\nproduct_code = \"c\"\n"
      "bargain_code = \"b\"\nmajor_release = 3\nminor_release = 0\nedition = \"e\"\n"
      "license_type = \"t\"\nproduct_type = \"x\"\nvalid_thru = inf\n[metrics]\n";
  record += metrics;
  return record;
}

}  // namespace e2e
