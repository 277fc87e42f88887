// SyntaxError: one place where a Fluent resource does not follow the grammar.
#pragma once

#include <string>
#include <string_view>

#include "base/os_error.h"
#include "base/result.h"
#include "base/span.h"

namespace base {
class TextSink;
}

namespace fluent {

class SyntaxError {
 public:
  enum class Kind {
    ExpectedEntry,      // a line that starts no message, term or comment
    ExpectedToken,      // detail: the token
    ExpectedCharRange,  // detail: the range
    ExpectedLineEnd,    // more text where a line must end
    ExpectedInlineExpression,
    UnbalancedClosingBrace,  // "}" in text
    ExpectedMessageField,    // a message with neither value nor attributes; detail: its id
    ExpectedTermValue,       // detail: the term's id
    MissingDefaultVariant,
    MultipleDefaultVariants,
    UnterminatedStringLiteral,
    UnknownEscapeSequence,         // detail: the sequence
    InvalidUnicodeEscapeSequence,  // detail: the sequence
    InvalidFunctionName,           // detail: the name
    InvalidSelector,               // message, term value or placeable as a selector
    TermAttributeAsPlaceable,      // detail: the attribute
    PositionalArgumentFollowsNamed,
    DuplicatedNamedArgument,  // detail: the name
    NestingTooDeep,           // placeables nested past the parser's limit
  };

  SyntaxError(Kind kind, std::string detail, base::Span span)
      : kind_(kind), detail_(std::move(detail)), span_(span) {}

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  // Byte offsets into the resource text.
  base::Span span() const { return span_; }

  // The kind's name, then the detail in parentheses where there is one:
  // "ExpectedToken(=)". The span is not part of it.
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  Kind kind_;
  std::string detail_;
  base::Span span_;
};

// The name of a kind, as render() writes it.
std::string_view kind_name(SyntaxError::Kind kind);

}  // namespace fluent
