/*
 * Gives each syntax error kind its enumerator name as text. It renders an error as that name alone
 * or, when the error carries detail, as name(detail), e.g. ExpectedToken(=).
 */
#include "fluent/syntax_error.h"

#include "base/text_sink.h"

namespace fluent {

// The switch returns for every listed kind; "SyntaxError" is reached only for a value outside
// them.
std::string_view kind_name(SyntaxError::Kind kind) {
  using Kind = SyntaxError::Kind;
  switch (kind) {
    case Kind::ExpectedEntry:
      return "ExpectedEntry";
    case Kind::ExpectedToken:
      return "ExpectedToken";
    case Kind::ExpectedCharRange:
      return "ExpectedCharRange";
    case Kind::ExpectedLineEnd:
      return "ExpectedLineEnd";
    case Kind::ExpectedInlineExpression:
      return "ExpectedInlineExpression";
    case Kind::UnbalancedClosingBrace:
      return "UnbalancedClosingBrace";
    case Kind::ExpectedMessageField:
      return "ExpectedMessageField";
    case Kind::ExpectedTermValue:
      return "ExpectedTermValue";
    case Kind::MissingDefaultVariant:
      return "MissingDefaultVariant";
    case Kind::MultipleDefaultVariants:
      return "MultipleDefaultVariants";
    case Kind::UnterminatedStringLiteral:
      return "UnterminatedStringLiteral";
    case Kind::UnknownEscapeSequence:
      return "UnknownEscapeSequence";
    case Kind::InvalidUnicodeEscapeSequence:
      return "InvalidUnicodeEscapeSequence";
    case Kind::InvalidFunctionName:
      return "InvalidFunctionName";
    case Kind::InvalidSelector:
      return "InvalidSelector";
    case Kind::TermAttributeAsPlaceable:
      return "TermAttributeAsPlaceable";
    case Kind::PositionalArgumentFollowsNamed:
      return "PositionalArgumentFollowsNamed";
    case Kind::DuplicatedNamedArgument:
      return "DuplicatedNamedArgument";
    case Kind::NestingTooDeep:
      return "NestingTooDeep";
  }
  return "SyntaxError";
}

// The sink's write result is returned, so a failing write reaches the caller.
base::Result<void, base::OsError> SyntaxError::render(base::TextSink& sink) const {
  // An empty detail prints the bare name, as in ExpectedEntry.
  if (detail_.empty()) return sink.write(kind_name(kind_));
  return base::write_parts(sink, kind_name(kind_), "(", detail_, ")");
}

}  // namespace fluent
