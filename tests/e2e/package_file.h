// PackageFile: a license package written to a file of its own for the real binary to
// read, its one entry license.toml DEFLATE-compressed; the file goes with the object.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

class PackageFile {
 public:
  explicit PackageFile(std::string_view record);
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
