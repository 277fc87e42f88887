// LicenseError: why a license package could not be turned into a license.
#pragma once

#include <variant>

#include "base/io_error.h"
#include "base/result.h"
#include "license/toml_read_error.h"
#include "zip/archive_error.h"

namespace package {

class LicenseError {
 public:
  enum class Kind {
    Unpack,    // the archive cannot be opened, or the entry found or prepared
    ReadIo,    // the entry's data cannot be read, decompressed, checked or decoded
    ReadToml,  // the entry text is not a license record
  };
  // One alternative per kind; the kind follows from the cause's type.
  using Cause = std::variant<zip::ArchiveError, base::IoError, license::TomlReadError>;

  explicit LicenseError(zip::ArchiveError cause) : cause_(std::move(cause)) {}
  explicit LicenseError(base::IoError cause) : cause_(std::move(cause)) {}
  explicit LicenseError(license::TomlReadError cause) : cause_(std::move(cause)) {}

  Kind kind() const;
  const Cause& cause() const { return cause_; }

  // The kind's prefix, then the cause's own text.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  Cause cause_;
};

}  // namespace package
