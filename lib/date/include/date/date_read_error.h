// DateReadError: why a date text did not read.
#pragma once

#include "base/os_error.h"
#include "base/result.h"

namespace base {
class TextSink;
}

namespace date {

class DateReadError {
 public:
  enum class Kind {
    InvalidCharacters,  // a character other than the expected digit, sign or "-"
    PrematureEnd,       // the text ends before the day
    TrailingInput,      // more than white space follows the day
    OutOfRange,         // a field outside its range, or a day its month lacks
  };

  explicit DateReadError(Kind kind) : kind_(kind) {}

  Kind kind() const { return kind_; }
  // The fixed English text of the kind, without a line end.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

  friend bool operator==(const DateReadError&, const DateReadError&) = default;

 private:
  Kind kind_;
};

}  // namespace date
