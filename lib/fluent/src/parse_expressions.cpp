// Inline expressions, literals, call arguments and select expressions, with the
// validity rules the Fluent syntax adds to its grammar (valid.md).
#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "parser.h"

namespace fluent::detail {
namespace {

using base::ascii::is_digit;

// Function names are upper case: [A-Z][A-Z0-9_-]*.
bool is_function_name(std::string_view id) {
  // An empty name fails here, and the first character must be an upper-case letter, so a name that
  // starts with a digit, "_" or "-" is rejected even though the loop below would accept each of
  // its characters.
  if (id.empty() || !base::ascii::is_upper(id[0])) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return base::ascii::is_upper(c) || is_digit(c) || c == '_' || c == '-';
  });
}

// Message values, term values and nested placeables cannot be selected on.
bool is_valid_selector(const Expression& e) {
  // A term reference is a valid selector only with an attribute, so "-brand.gender" passes and
  // "-brand" fails. Message references and placeables match none of the four alternatives below
  // and fail.
  if (const auto* term = std::get_if<TermReference>(&e.value)) return term->attribute.has_value();
  return std::holds_alternative<StringLiteral>(e.value) ||
         std::holds_alternative<NumberLiteral>(e.value) ||
         std::holds_alternative<VariableReference>(e.value) ||
         std::holds_alternative<FunctionReference>(e.value);
}

}  // namespace

// InlineExpression ::= StringLiteral | NumberLiteral | FunctionReference
//                    | MessageReference | TermReference | VariableReference | inline_placeable
std::optional<Expression> Parser::inline_expression() {
  // At the end of the text peek() gives '\0', which matches no case below, so the code reaches
  // identifier() and fails there.
  const char c = peek();
  if (c == '"') {
    if (auto s = string_literal()) return Expression{std::move(*s)};
    return std::nullopt;
  }
  // A "-" followed by a digit is a negative number such as "-5". Any other "-" starts a term
  // reference such as "-brand".
  if (is_digit(c) || (c == '-' && is_digit(peek(1)))) {
    if (auto n = number_literal()) return Expression{std::move(*n)};
    return std::nullopt;
  }
  if (c == '{') {
    if (auto p = inline_placeable()) return Expression{std::move(*p)};
    return std::nullopt;
  }
  // Every failing branch below returns the cursor to this point, which includes a "$" or "-"
  // already consumed.
  const std::size_t start = pos_;
  if (c == '$') {
    ++pos_;
    if (auto id = identifier()) return Expression{VariableReference{std::string(*id)}};
    pos_ = start;
    return std::nullopt;
  }
  const bool is_term = c == '-';
  if (is_term) ++pos_;
  std::optional<std::string_view> id = identifier();
  if (!id) {
    pos_ = start;
    // An error is recorded only when no "-" was consumed. A lone "-" returns nullopt without
    // recording one.
    if (!is_term) fail(SyntaxError::Kind::ExpectedInlineExpression);
    return std::nullopt;
  }
  // The end of the name, so that an InvalidFunctionName error spans just the name and not its
  // arguments.
  const std::size_t id_end = pos_;
  if (!is_term) {
    // FunctionReference ::= Identifier CallArguments
    if (std::optional<CallArguments> args = call_arguments()) {
      // Any identifier followed by "(" is read as a call. For "number(1)" the arguments parse, but
      // the lower-case name fails with InvalidFunctionName and the whole reference backtracks.
      if (is_function_name(*id))
        return Expression{FunctionReference{std::string(*id), std::move(*args)}};
      fail_at(start, id_end, SyntaxError::Kind::InvalidFunctionName, std::string(*id));
      pos_ = start;
      return std::nullopt;
    }
  }
  std::optional<std::string> attribute;
  const std::size_t before_accessor = pos_;
  if (literal(".")) {
    if (std::optional<std::string_view> name = identifier()) {
      attribute.emplace(*name);
    } else {
      // A "." with no identifier after it is given back, so the caller sees the dot.
      pos_ = before_accessor;
    }
  }
  if (!is_term) return Expression{MessageReference{std::string(*id), std::move(attribute)}};
  // Term arguments are optional. When there is no "(", call_arguments() leaves the cursor
  // unchanged and args stays empty.
  std::optional<CallArguments> args = call_arguments();
  return Expression{TermReference{std::string(*id), std::move(attribute), std::move(args)}};
}

// SelectExpression ::= InlineExpression blank? "->" blank_inline? variant_list, from after "->".
// variant_list ::= Variant* DefaultVariant Variant* line_end
std::optional<Expression> Parser::select_expression_rest(Expression selector,
                                                         base::Span selector_span) {
  // The cursor is just past "->". Every failure comes back here, and inline_placeable() then
  // rewinds to its own "{".
  const std::size_t start = pos_;
  blank_inline();
  SelectExpression select;
  while (std::optional<Variant> v = variant(false)) select.variants.push_back(std::move(*v));
  // variant(false) stops at a "*" because variant_key() expects "[". That lets the default variant
  // be read here.
  std::optional<Variant> fallback = variant(true);
  if (!fallback) {
    fail(SyntaxError::Kind::MissingDefaultVariant);
    pos_ = start;
    return std::nullopt;
  }
  select.variants.push_back(std::move(*fallback));
  while (std::optional<Variant> v = variant(false)) select.variants.push_back(std::move(*v));
  const std::size_t list_end = pos_;
  // A second default variant fails the expression. Its error spans from the end of the accepted
  // list to the end of that variant.
  if (variant(true)) {
    fail_at(list_end, pos_, SyntaxError::Kind::MultipleDefaultVariants);
    pos_ = start;
    return std::nullopt;
  }
  if (!line_end()) {
    pos_ = start;
    return std::nullopt;
  }
  // The selector is judged only after the variant list has parsed, so a broken list reports its
  // own error first.
  if (!is_valid_selector(selector)) {
    fail_at(selector_span.begin, selector_span.end, SyntaxError::Kind::InvalidSelector);
    pos_ = start;
    return std::nullopt;
  }
  select.selector = std::make_unique<Expression>(std::move(selector));
  return Expression{std::move(select)};
}

// Variant ::= line_end blank? VariantKey blank_inline? Pattern
// DefaultVariant ::= line_end blank? "*" VariantKey blank_inline? Pattern
std::optional<Variant> Parser::variant(bool is_default) {
  const std::size_t start = pos_;
  // Each variant starts on a new line. blank_line_end() accepts only a real line break, not the
  // end of the text.
  if (!blank_line_end()) return std::nullopt;
  blank();
  if (is_default && !expect("*")) {
    pos_ = start;
    return std::nullopt;
  }
  std::optional<VariantKey> key = variant_key();
  if (!key) {
    pos_ = start;
    return std::nullopt;
  }
  blank_inline();
  std::optional<Pattern> value = pattern();
  if (!value) {
    pos_ = start;
    return std::nullopt;
  }
  return Variant{std::move(*key), std::move(*value), is_default};
}

// VariantKey ::= "[" blank? (NumberLiteral | Identifier) blank? "]"
std::optional<VariantKey> Parser::variant_key() {
  const std::size_t start = pos_;
  if (!expect("[")) return std::nullopt;
  blank();
  VariantKey key;
  // A "-" always takes the number path, so "[-x]" fails in number_literal() with ExpectedCharRange
  // and is never tried as an identifier.
  if (is_digit(peek()) || peek() == '-') {
    std::optional<NumberLiteral> n = number_literal();
    if (!n) {
      pos_ = start;
      return std::nullopt;
    }
    // The key keeps the number as written: "[1.50]" stores "1.50".
    key = {VariantKey::Kind::Number, std::move(n->value)};
  } else if (std::optional<std::string_view> id = identifier()) {
    key = {VariantKey::Kind::Identifier, std::string(*id)};
  } else {
    pos_ = start;
    return std::nullopt;
  }
  blank();
  if (!expect("]")) {
    pos_ = start;
    return std::nullopt;
  }
  return key;
}

// NumberLiteral ::= "-"? digits ("." digits)?
std::optional<NumberLiteral> Parser::number_literal() {
  const std::size_t start = pos_;
  if (peek() == '-') ++pos_;
  if (!is_digit(peek())) {
    fail(SyntaxError::Kind::ExpectedCharRange, "0-9");
    pos_ = start;
    return std::nullopt;
  }
  while (is_digit(peek())) ++pos_;
  // A "." belongs to the number only when a digit follows it. "3." reads "3" and leaves the dot,
  // while "-0.5" reads whole.
  if (peek() == '.' && is_digit(peek(1))) {
    ++pos_;
    while (is_digit(peek())) ++pos_;
  }
  return NumberLiteral{std::string(src_.substr(start, pos_ - start))};
}

// StringLiteral ::= "\"" quoted_char* "\""; the value keeps its escapes as written.
std::optional<StringLiteral> Parser::string_literal() {
  const std::size_t start = pos_;
  // Callers reach this function only when peek() is '"'.
  ++pos_;  // the opening quote
  while (true) {
    // A string literal cannot cross a line. The error spans from the opening quote to where the
    // line ends.
    if (at_end() || at_line_end()) {
      fail_at(start, pos_, SyntaxError::Kind::UnterminatedStringLiteral);
      pos_ = start;
      return std::nullopt;
    }
    const char c = peek();
    if (c == '"') break;
    if (c != '\\') {
      ++pos_;
      continue;
    }
    // A backslash at the very end makes peek(1) give '\0', which falls through to
    // UnknownEscapeSequence.
    const char e = peek(1);
    if (e == '"' || e == '\\') {
      pos_ += 2;
      continue;
    }
    if (e == 'u' || e == 'U') {
      const std::size_t digits = e == 'u' ? 4 : 6;
      std::size_t n = 0;
      while (n < digits && base::ascii::is_hex_digit(peek(2 + n))) ++n;
      if (n < digits) {
        const std::size_t end = char_end(pos_ + 2 + n);
        fail_at(pos_, end, SyntaxError::Kind::InvalidUnicodeEscapeSequence,
                std::string(src_.substr(pos_, end - pos_)));
        pos_ = start;
        return std::nullopt;
      }
      pos_ += 2 + digits;
      continue;
    }
    const std::size_t end = char_end(pos_ + 1);
    fail_at(pos_, end, SyntaxError::Kind::UnknownEscapeSequence,
            std::string(src_.substr(pos_, end - pos_)));
    pos_ = start;
    return std::nullopt;
  }
  // The value excludes both quotes, and its escapes stay unexpanded.
  StringLiteral s{std::string(src_.substr(start + 1, pos_ - start - 1))};
  ++pos_;  // the closing quote
  return s;
}

// CallArguments ::= blank? "(" blank? argument_list blank? ")"
// argument_list ::= (Argument blank? "," blank?)* Argument?
std::optional<CallArguments> Parser::call_arguments() {
  // The saved start is taken before blank(), so a failure also gives back the skipped whitespace.
  const std::size_t start = pos_;
  blank();
  if (!expect("(")) {
    pos_ = start;
    return std::nullopt;
  }
  // The guard's destructor lowers the depth on every return below, so a nested call counts only
  // while it is being parsed.
  DepthGuard guard(*this);
  if (!guard.ok()) {
    pos_ = start;
    return std::nullopt;
  }
  blank();
  CallArguments args;
  // Both errors wait until ")" is found, so their span covers the whole argument list. Only the
  // first duplicated name is kept for the error detail.
  bool positional_after_named = false;
  std::optional<std::string> duplicate;
  while (true) {
    const std::size_t argument_start = pos_;
    auto a = argument();
    // A failed argument ends the list, which lets a trailing comma through: "(1, )" reads one
    // argument, then ")".
    if (!a) {
      pos_ = argument_start;
      break;
    }
    if (auto* named = std::get_if<NamedArgument>(&*a)) {
      const bool seen = std::any_of(args.named.begin(), args.named.end(),
                                    [&](const NamedArgument& n) { return n.name == named->name; });
      if (seen && !duplicate) duplicate = named->name;
      args.named.push_back(std::move(*named));
    } else {
      if (!args.named.empty()) positional_after_named = true;
      args.positional.push_back(std::move(std::get<Expression>(*a)));
    }
    blank();
    if (!literal(",")) break;
    blank();
  }
  blank();
  if (!expect(")")) {
    pos_ = start;
    return std::nullopt;
  }
  // When both problems occur, PositionalArgumentFollowsNamed is the one reported.
  if (positional_after_named || duplicate) {
    if (positional_after_named) {
      fail_at(start, pos_, SyntaxError::Kind::PositionalArgumentFollowsNamed);
    } else {
      fail_at(start, pos_, SyntaxError::Kind::DuplicatedNamedArgument, *duplicate);
    }
    pos_ = start;
    return std::nullopt;
  }
  return args;
}

// Argument ::= NamedArgument | InlineExpression
// NamedArgument ::= Identifier blank? ":" blank? (StringLiteral | NumberLiteral)
std::optional<std::variant<NamedArgument, Expression>> Parser::argument() {
  const std::size_t start = pos_;
  // The named form is tried first. If ":" or a literal value is missing, the code rewinds and
  // reads an inline expression, so "x: $v" reads "x" as a message reference and then fails at ":"
  // where ")" is expected.
  if (std::optional<std::string_view> name = identifier()) {
    blank();
    if (literal(":")) {
      blank();
      if (peek() == '"') {
        if (auto s = string_literal()) return NamedArgument{std::string(*name), std::move(*s)};
      } else if (auto n = number_literal()) {
        return NamedArgument{std::string(*name), std::move(*n)};
      }
    }
  }
  pos_ = start;
  std::optional<Expression> e = inline_expression();
  if (!e) return std::nullopt;
  return std::variant<NamedArgument, Expression>(std::move(*e));
}

}  // namespace fluent::detail
