// TextSink: where error values render themselves; StringSink and to_string for tests.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "base/os_error.h"
#include "base/result.h"

namespace base {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Writes all of `text` or fails with the error that stopped it.
  virtual Result<void, OsError> write(std::string_view text) = 0;
};

// Collects everything written into one string; never fails.
class StringSink final : public TextSink {
 public:
  Result<void, OsError> write(std::string_view text) override {
    text_.append(text);
    return {};
  }
  const std::string& str() const& { return text_; }
  std::string str() && { return std::move(text_); }

 private:
  std::string text_;
};

namespace detail {
template <class Part>
Result<void, OsError> write_part(TextSink& sink, const Part& part) {
  if constexpr (std::is_convertible_v<const Part&, std::string_view>) {
    return sink.write(part);
  } else {
    return part.render(sink);
  }
}
}  // namespace detail

// Writes each part in turn, a text or a value with `render(TextSink&)`, and stops at the
// first failure, which it returns.
template <class... Parts>
Result<void, OsError> write_parts(TextSink& sink, const Parts&... parts) {
  Result<void, OsError> result;
  (void)((result = detail::write_part(sink, parts), result.has_value()) && ...);
  return result;
}

// The rendering of any value with `render(TextSink&)`, as a string.
template <class Renderable>
std::string to_string(const Renderable& value) {
  StringSink sink;
  (void)value.render(sink);
  return std::move(sink).str();
}

}  // namespace base
