// FormatError: a problem met while formatting a pattern; formatting goes on past it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/os_error.h"
#include "base/result.h"

namespace base {
class TextSink;
}

namespace fluent {

class FormatError {
 public:
  enum class Kind {
    UnknownVariable,    // detail: the name without "$"
    UnknownMessage,     // detail: the id
    UnknownTerm,        // detail: the id without "-"
    UnknownAttribute,   // detail: "id.attribute"
    NoValue,            // a referenced message has attributes only; detail: the id
    UnknownFunction,    // detail: the name
    CyclicReference,    // detail: the id of the entry that refers back to itself
    TooManyPlaceables,  // the expansion limit was hit; the rest was left out
  };

  FormatError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

  // One line without its line end, e.g. "Unknown variable: $name".
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

  friend bool operator==(const FormatError&, const FormatError&) = default;

 private:
  Kind kind_;
  std::string detail_;
};

// The diagnostic form of a list: each error on a line of its own, every line started by
// a line feed and two blanks ("\n  Unknown variable: $name").
base::Result<void, base::OsError> render_error_list(base::TextSink& sink,
                                                    const std::vector<FormatError>& errors);

}  // namespace fluent
