// IoError: one failed read or seek: an OS error, a fixed condition, or a decoder's text.
#pragma once

#include <string_view>
#include <variant>

#include "base/os_error.h"
#include "base/result.h"

namespace base {

class TextSink;

class IoError {
 public:
  enum class Kind {
    Os,             // the operating system refused a seek or a read
    UnexpectedEof,  // the data ended inside a record
    InvalidUtf8,    // the bytes are not UTF-8 text
    Decode,         // a decoder or checksum failed; carries its text
  };

  explicit IoError(OsError os) : cause_(os) {}
  static IoError unexpected_eof() { return IoError(Kind::UnexpectedEof); }
  static IoError invalid_utf8() { return IoError(Kind::InvalidUtf8); }
  // `detail` must outlive the error: a literal or a library's static text.
  static IoError decode(std::string_view detail) { return IoError(detail); }

  Kind kind() const;
  Result<void, OsError> render(TextSink& sink) const;

 private:
  explicit IoError(Kind fixed) : cause_(fixed) {}
  explicit IoError(std::string_view detail) : cause_(detail) {}

  std::variant<OsError, Kind, std::string_view> cause_;
};

}  // namespace base
