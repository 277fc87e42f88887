#include "package/license_error.h"

#include <string_view>

#include "base/text_sink.h"

namespace package {
namespace {

std::string_view prefix(LicenseError::Kind kind) {
  switch (kind) {
    case LicenseError::Kind::Unpack:
      return "Unable to unpack data from archive: ";
    case LicenseError::Kind::ReadIo:
      return "I/O error while reading packed data file: ";
    case LicenseError::Kind::ReadToml:
      return "Unable to read Toml as license data: ";
  }
  return "";
}

}  // namespace

base::Result<void, base::OsError> LicenseError::render(base::TextSink& sink) const {
  if (auto written = sink.write(prefix(kind())); !written) return written;
  return std::visit([&sink](const auto& cause) { return cause.render(sink); }, cause_);
}

}  // namespace package
