/*
 * Turns a LicenseError into its kind and its text: KindOf picks the kind from the type held in the
 * cause variant, and render writes that kind's fixed prefix followed by the cause's own rendering.
 */
#include "package/license_error.h"

#include <string_view>

#include "base/text_sink.h"

namespace package {
namespace {

using Kind = LicenseError::Kind;

// The one place where a cause decides the kind.
struct KindOf {
  Kind operator()(const zip::ArchiveError&) const { return Kind::Unpack; }
  Kind operator()(const base::IoError&) const { return Kind::ReadIo; }
  Kind operator()(const license::TomlReadError&) const { return Kind::ReadToml; }
};

std::string_view prefix(Kind kind) {
  switch (kind) {
    case Kind::Unpack:
      return "Unable to unpack data from archive: ";
    case Kind::ReadIo:
      return "I/O error while reading packed data file: ";
    case Kind::ReadToml:
      return "Unable to read Toml as license data: ";
  }
  return "";
}

}  // namespace

LicenseError::Kind LicenseError::kind() const { return std::visit(KindOf{}, cause_); }

base::Result<void, base::OsError> LicenseError::render(base::TextSink& sink) const {
  const std::string_view own = prefix(kind());
  // Prefix and cause go to the sink in one write_parts call, and that call's error, if any, is the
  // result.
  return std::visit([&](const auto& cause) { return base::write_parts(sink, own, cause); }, cause_);
}

}  // namespace package
