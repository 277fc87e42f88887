#include "base/os_error.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/text_sink.h"
#include "base/utf8.h"

namespace base {
namespace {

constexpr std::size_t description_buffer_size = 128;

// strerror_r comes in two flavours: XSI returns an int and fills the buffer,
// GNU returns a pointer that may or may not point into the buffer.
[[maybe_unused]] const char* description_from(int rc, const char* buffer) {
  return rc == 0 ? buffer : "";
}
[[maybe_unused]] const char* description_from(const char* text, const char*) {
  return text != nullptr ? text : "";
}

}  // namespace

OsError OsError::last() noexcept { return OsError(errno); }

std::string describe_error_number(int number) {
  char buffer[description_buffer_size] = {};
  const char* text = description_from(strerror_r(number, buffer, sizeof buffer), buffer);
  return utf8_lossy(std::string_view(text, strnlen(text, description_buffer_size)));
}

Result<void, OsError> OsError::render(TextSink& sink) const {
  std::string text = describe_error_number(number_);
  text += " (os error ";
  text += std::to_string(number_);
  text += ')';
  return sink.write(text);
}

}  // namespace base
