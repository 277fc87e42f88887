/*
 * IoError keeps its cause as an OsError, a stored Kind or a string_view message, and kind and
 * render both choose by which of these is held.
 */
#include "base/io_error.h"

#include "base/text_sink.h"

namespace base {
namespace {

std::string_view fixed_text(IoError::Kind kind) {
  switch (kind) {
    case IoError::Kind::UnexpectedEof:
      return "failed to fill whole buffer";
    case IoError::Kind::InvalidUtf8:
      return "stream did not contain valid UTF-8";
    case IoError::Kind::Os:
    case IoError::Kind::Decode:
      break;
  }
  return "";
}

}  // namespace

IoError::Kind IoError::kind() const {
  if (std::holds_alternative<OsError>(cause_)) return Kind::Os;
  if (const Kind* fixed = std::get_if<Kind>(&cause_)) return *fixed;
  // Any cause other than an OsError or a stored Kind counts as a decode error, whose message
  // render writes as held.
  return Kind::Decode;
}

Result<void, OsError> IoError::render(TextSink& sink) const {
  if (const OsError* os = std::get_if<OsError>(&cause_)) return os->render(sink);
  if (const Kind* fixed = std::get_if<Kind>(&cause_)) return sink.write(fixed_text(*fixed));
  return sink.write(*std::get_if<std::string_view>(&cause_));
}

}  // namespace base
