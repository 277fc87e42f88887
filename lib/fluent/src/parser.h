// The recursive-descent parser behind parse_resource: one member function per grammar rule.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fluent/ast.h"
#include "fluent/parser.h"
#include "fluent/syntax_error.h"

namespace fluent::detail {

// Pieces of a pattern before dedenting: the line breaks and indent that start a
// block line are kept apart from the text so the common indent can be removed.
struct Indent {
  std::size_t line_ends = 0;
  std::size_t width = 0;
};
using RawElement = std::variant<TextElement, Indent, Placeable>;

// Each rule either succeeds and advances, or fails and leaves the cursor where it was
// (the grammar is a PEG; a failed alternative backtracks). Failures record what was
// expected; the one furthest into the text explains a Junk entry.
class Parser {
 public:
  explicit Parser(std::string_view source) : src_(source) {}
  ParseResult parse();

 private:
  // Entries.
  std::optional<Entry> entry();
  std::optional<Comment> comment_line();
  std::optional<Entry> message();  // an Entry holding a Message
  std::optional<Entry> message_line(std::size_t start);
  std::optional<Term> term();
  std::optional<Attribute> attribute();
  std::vector<Attribute> attributes();
  Junk junk(std::size_t start);

  // Patterns.
  std::optional<Pattern> pattern();
  std::optional<Pattern> single_line_text();
  bool inline_text(std::vector<RawElement>& out);
  bool block_text(std::vector<RawElement>& out);
  bool block_placeable(std::vector<RawElement>& out);
  std::optional<Placeable> inline_placeable();
  std::optional<Indent> blank_block_then_indent(bool indent_required);

  // Expressions.
  std::optional<Expression> inline_expression();
  std::optional<Expression> select_expression_rest(Expression selector, base::Span selector_span);
  std::optional<StringLiteral> string_literal();
  std::optional<NumberLiteral> number_literal();
  std::optional<CallArguments> call_arguments();
  std::optional<std::variant<NamedArgument, Expression>> argument();
  std::optional<Variant> variant(bool is_default);
  std::optional<VariantKey> variant_key();
  // A view of the source: the rule that keeps the name makes its text, once, where making
  // it here and moving it on cost 1.9 K instructions on two resources of 18 messages.
  std::optional<std::string_view> identifier();

  // Terminals.
  bool at_end() const { return pos_ >= src_.size(); }
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0';
  }
  bool at_line_end() const { return peek() == '\n' || (peek() == '\r' && peek(1) == '\n'); }
  // The end of the text characters from the cursor: the first "{", "}" or line end.
  std::size_t text_end() const;
  // The end of the character at `offset`, so that no error detail cuts a UTF-8 sequence.
  std::size_t char_end(std::size_t offset) const;
  bool line_end();
  bool blank_line_end();  // a real line break, not the end of the text
  std::size_t blank_inline();
  void blank();
  // Inline, so that a token written at the call becomes a test of its bytes rather than a
  // call of memcmp: 1.6 K instructions on two resources of 18 messages.
  bool literal(std::string_view token) {
    if (!src_.substr(pos_).starts_with(token)) return false;
    pos_ += token.size();
    return true;
  }
  bool expect(std::string_view token) {
    if (literal(token)) return true;
    fail_expected(token);
    return false;
  }
  void fail_expected(std::string_view token);

  // Records a failure at the cursor (or at `at`) and returns nullopt-like false.
  void fail(SyntaxError::Kind kind, std::string detail = {});
  void fail_at(std::size_t at, std::size_t end, SyntaxError::Kind kind, std::string detail = {});

  // Counts nested placeables and calls; past the limit the entry fails with NestingTooDeep.
  class DepthGuard {
   public:
    explicit DepthGuard(Parser& parser);
    ~DepthGuard() { --parser_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool ok() const { return !parser_.too_deep_; }

   private:
    Parser& parser_;
  };

  std::string_view src_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  bool too_deep_ = false;  // stop descending: the entry is lost anyway
  bool decided_ = false;   // furthest_ holds the error that dooms this entry
  std::optional<SyntaxError> furthest_;
};

// Dedents the raw pieces of one pattern and joins adjacent text.
Pattern build_pattern(std::vector<RawElement> raw);

}  // namespace fluent::detail
