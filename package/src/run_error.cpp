#include "package/run_error.h"

#include "base/text_sink.h"

namespace package {

base::Result<void, base::OsError> RunError::render(base::TextSink& sink) const {
  if (kind_ == Kind::WriteOutput) {
    if (auto written = sink.write("Unable to write the summary to standard output: "); !written) {
      return written;
    }
  }
  return std::visit([&sink](const auto& cause) { return cause.render(sink); }, cause_);
}

}  // namespace package
