// OsError: an error number reported by the operating system, captured at the failing call.
#pragma once

#include <string>

#include "base/result.h"

namespace base {

class TextSink;

class OsError {
 public:
  explicit OsError(int number) : number_(number) {}

  // The error of the call that just failed (errno).
  static OsError last() noexcept;

  int number() const { return number_; }

  // The C library's description of the number (invalid UTF-8 replaced by U+FFFD),
  // then " (os error N)".
  Result<void, OsError> render(TextSink& sink) const;

  friend bool operator==(const OsError&, const OsError&) = default;

 private:
  int number_;
};

// The C library's description of an error number alone, as UTF-8.
std::string describe_error_number(int number);

}  // namespace base
