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
  // The causes that are operating-system errors, told apart by what failed.
  struct OpenFailure {
    base::OsError error;
  };
  struct WriteFailure {
    base::OsError error;
  };
  // One alternative per kind; the kind follows from the cause's type.
  using Cause = std::variant<LicenseError, OpenFailure, WriteFailure>;

  explicit RunError(LicenseError cause) : cause_(std::move(cause)) {}
  static RunError open_file(base::OsError cause) { return RunError(OpenFailure{cause}); }
  static RunError write_output(base::OsError cause) { return RunError(WriteFailure{cause}); }

  Kind kind() const;
  const Cause& cause() const { return cause_; }

  // What the cause renders as; only WriteOutput adds a prefix of its own.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  explicit RunError(Cause cause) : cause_(std::move(cause)) {}

  Cause cause_;
};

}  // namespace package
