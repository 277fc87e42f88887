// PackageFile: a license package written to a file of its own for the real binary to
// read, its one entry license.toml DEFLATE-compressed; the file goes with the object.
// `change`, when given, sets the archive's other fields before it is written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "test_support/zip_writer.h"

namespace e2e {

class PackageFile {
 public:
  explicit PackageFile(std::string_view record,
                       const std::function<void(zip_writer::Archive&)>& change = {});
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  ~PackageFile();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A record with every required field and `metrics` as the lines of its [metrics] table;
// the metric lines start at line 15.
std::string record_with_metrics(std::string_view metrics);

}  // namespace e2e
