// Fuzzes unpack_license on arbitrary bytes held in an anonymous memory file, so the real
// descriptor path of the reader runs: an error renders as its kind's prefix and then its
// cause, the descriptor is closed on every path, and a license has a canonical id.
#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/text_sink.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "fuzz_support.h"
#include "license/license_data.h"
#include "package/license_error.h"
#include "package/unpack_license.h"
#include "test_support/memory_file.h"

namespace {

using fuzz::require;
using package::LicenseError;

// The error is its kind's own prefix, then its cause's rendering. The prefix is checked
// by its shape, by staying the same within a kind and by differing between kinds, not by
// its words.
void check_error(const LicenseError& error) {
  const std::string rendered = fuzz::check_rendering(error);
  const std::string cause =
      std::visit([](const auto& c) { return base::to_string(c); }, error.cause());
  require(!cause.empty(), "error has no cause text");
  require(rendered.ends_with(cause), "error does not end in its cause's text");
  const std::string prefix = rendered.substr(0, rendered.size() - cause.size());
  require(prefix.size() > 2 && prefix.ends_with(": ") && prefix.find('\n') == std::string::npos,
          "error prefix is not one label and a colon");
  // Prefixes met so far, by kind; the process fuzzes one input after another.
  static std::array<std::string, 3> seen;
  const auto kind = static_cast<std::size_t>(error.kind());
  require(kind < seen.size(), "unknown error kind");
  if (seen[kind].empty()) seen[kind] = prefix;
  require(seen[kind] == prefix, "a kind's prefix changed");
  for (std::size_t other = 0; other < seen.size(); ++other) {
    require(other == kind || seen[other] != prefix, "two kinds share a prefix");
  }
  // The entry text is checked as UTF-8 before it is parsed, so even the line a TOML error
  // shows is UTF-8.
  require(base::is_valid_utf8(rendered), "error text is not UTF-8");
  require((error.kind() == LicenseError::Kind::ReadToml) == rendered.ends_with('\n'),
          "only a TOML error ends in a line feed");
}

bool is_canonical_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (hyphen_place ? c != '-' : !hex) return false;
  }
  return true;
}

void check_license(const license::LicenseData& data) {
  require(is_canonical_uuid(data.lid()), "lid is not a canonical lower-case UUID");
  require(base::is_valid_utf8(data.user_name()), "user name is not UTF-8");
  for (const auto& metric : data.metrics()) {
    require(base::is_valid_utf8(metric.name), "metric name is not UTF-8");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  base::UniqueFd file = test_support::memory_file(fuzz::as_text(data, size));
  const int fd = file.get();
  auto unpacked = package::unpack_license(std::move(file), "license.toml");
  // Nothing else opens descriptors in this process, so the number cannot have been reused.
  require(fcntl(fd, F_GETFD) == -1 && errno == EBADF, "the package file was left open");
  if (!unpacked) {
    check_error(unpacked.error());
    return 0;
  }
  check_license(*unpacked);
  return 0;
}
