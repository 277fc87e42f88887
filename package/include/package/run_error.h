// RunError: the failure of one run after the command line was read.
#pragma once

#include <variant>

#include "base/os_error.h"
#include "base/result.h"
#include "package/license_error.h"

namespace package {

class RunError {
 public:
  enum class Kind {
    License,      // the package was opened but could not be read
    OpenFile,     // the package file could not be opened
    WriteOutput,  // the summary could not be written to standard output
  };

  explicit RunError(LicenseError cause) : cause_(std::move(cause)) {}
  static RunError open_file(base::OsError cause) { return RunError(cause, Kind::OpenFile); }
  static RunError write_output(base::OsError cause) { return RunError(cause, Kind::WriteOutput); }

  Kind kind() const { return kind_; }

  // What the cause renders as; only WriteOutput adds a prefix of its own.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  RunError(base::OsError cause, Kind kind) : cause_(cause), kind_(kind) {}

  std::variant<LicenseError, base::OsError> cause_;
  Kind kind_ = Kind::License;
};

}  // namespace package
