// TextSink: where error values render themselves; StringSink and to_string for tests.
#pragma once

#include <string>
#include <string_view>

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

// The rendering of any value with `render(TextSink&)`, as a string.
template <class Renderable>
std::string to_string(const Renderable& value) {
  StringSink sink;
  (void)value.render(sink);
  return std::move(sink).str();
}

}  // namespace base
