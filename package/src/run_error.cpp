/*
 * Gives a RunError its kind and its text by visiting the cause variant: a LicenseError renders
 * with its own prefix, an open failure renders as the bare OS error, and only a write failure gets
 * a prefix added here.
 */
#include "package/run_error.h"

#include "base/text_sink.h"

namespace package {
namespace {

using Kind = RunError::Kind;

// The one place where a cause decides the kind.
struct KindOf {
  Kind operator()(const LicenseError&) const { return Kind::License; }
  Kind operator()(const RunError::OpenFailure&) const { return Kind::OpenFile; }
  Kind operator()(const RunError::WriteFailure&) const { return Kind::WriteOutput; }
};

struct Render {
  base::TextSink& sink;
  base::Result<void, base::OsError> operator()(const LicenseError& cause) const {
    return cause.render(sink);
  }
  base::Result<void, base::OsError> operator()(const RunError::OpenFailure& cause) const {
    // No prefix is added, so the text is the OS error alone; for example, ENOENT renders as "No
    // such file or directory (os error 2)".
    return cause.error.render(sink);
  }
  base::Result<void, base::OsError> operator()(const RunError::WriteFailure& cause) const {
    return base::write_parts(sink, "Unable to write the summary to standard output: ", cause.error);
  }
};

}  // namespace

RunError::Kind RunError::kind() const { return std::visit(KindOf{}, cause_); }

base::Result<void, base::OsError> RunError::render(base::TextSink& sink) const {
  return std::visit(Render{sink}, cause_);
}

}  // namespace package
