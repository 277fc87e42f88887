// The syntax tree of a Fluent resource (Fluent syntax 1.0), as the parser builds it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/span.h"

namespace fluent {

struct Expression;

struct TextElement {
  std::string value;
};

// `{ expression }`; the expression is boxed so that the tree can nest.
struct Placeable {
  std::unique_ptr<Expression> expression;
};

using PatternElement = std::variant<TextElement, Placeable>;

// A value: text and placeables, already dedented, adjacent texts joined.
struct Pattern {
  std::vector<PatternElement> elements;
};

// The literal exactly as written between the quotes, escapes untouched.
struct StringLiteral {
  std::string value;
};

// The number exactly as written ("-1.50").
struct NumberLiteral {
  std::string value;
};

struct VariableReference {
  std::string id;
};

struct MessageReference {
  std::string id;
  std::optional<std::string> attribute;
};

struct NamedArgument {
  std::string name;
  std::variant<StringLiteral, NumberLiteral> value;
};

struct CallArguments {
  std::vector<Expression> positional;
  std::vector<NamedArgument> named;
};

struct TermReference {
  std::string id;
  std::optional<std::string> attribute;
  std::optional<CallArguments> arguments;
};

struct FunctionReference {
  std::string id;
  CallArguments arguments;
};

struct VariantKey {
  enum class Kind { Identifier, Number };
  Kind kind = Kind::Identifier;
  std::string value;
};

struct Variant {
  VariantKey key;
  Pattern value;
  bool is_default = false;
};

struct SelectExpression {
  std::unique_ptr<Expression> selector;
  std::vector<Variant> variants;  // exactly one has is_default
};

struct Expression {
  std::variant<StringLiteral, NumberLiteral, VariableReference, MessageReference, TermReference,
               FunctionReference, SelectExpression, Placeable>
      value;
};

struct Attribute {
  std::string id;
  Pattern value;
};

struct Comment {
  enum class Level { Comment, Group, Resource };  // "#", "##", "###"
  Level level = Level::Comment;
  std::string content;  // adjacent lines joined with "\n"
};

struct Message {
  std::string id;
  std::optional<Pattern> value;  // a message may have attributes only
  std::vector<Attribute> attributes;
  std::optional<std::string> comment;  // a "#" comment right above it
  base::Span span;
};

struct Term {
  std::string id;  // without the leading "-"
  Pattern value;
  std::vector<Attribute> attributes;
  std::optional<std::string> comment;
  base::Span span;
};

// Source text the parser could not read, kept verbatim; its error is in ParseResult::errors.
struct Junk {
  std::string content;
  base::Span span;
};

using Entry = std::variant<Message, Term, Comment, Junk>;

struct Resource {
  std::vector<Entry> body;
};

}  // namespace fluent
