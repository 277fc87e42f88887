// Patterns: inline and block text, placeables, and the dedenting of block lines.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "parser.h"

namespace fluent::detail {
namespace {

// Deep enough for any real resource, shallow enough that parsing, formatting and
// destroying the tree stay far from the end of the stack.
constexpr std::size_t max_nesting = 50;

// Joins `text` to the last element when that is text; otherwise it becomes a new
// element, keeping its buffer (a one-line message's text is never copied).
void append_text(std::vector<PatternElement>& out, std::string text) {
  if (text.empty()) return;
  if (!out.empty()) {
    if (auto* last = std::get_if<TextElement>(&out.back())) {
      last->value += text;
      return;
    }
  }
  out.push_back(TextElement{std::move(text)});
}

}  // namespace

Parser::DepthGuard::DepthGuard(Parser& parser) : parser_(parser) {
  ++parser_.depth_;
  if (parser_.depth_ > max_nesting) {
    parser_.fail(SyntaxError::Kind::NestingTooDeep);
    parser_.too_deep_ = true;
  }
}

// Pattern ::= PatternElement+, the four kinds of element tried in the grammar's order.
std::optional<Pattern> Parser::pattern() {
  std::vector<RawElement> raw;
  while (!too_deep_) {
    if (inline_text(raw) || block_text(raw)) continue;
    if (peek() == '{') {
      if (std::optional<Placeable> p = inline_placeable()) {
        raw.emplace_back(std::move(*p));
        continue;
      }
    }
    if (block_placeable(raw)) continue;
    break;
  }
  if (raw.empty() || too_deep_) return std::nullopt;
  return build_pattern(std::move(raw));
}

// The common value, one line of text alone, read without the general pattern rules: the
// text runs to the line end, and what follows cannot continue the pattern (no indented
// line, no "{" or "." starting the next line that is not blank). The Pattern is the one
// pattern() builds for it. Reading two resources of 18 such messages this way, and not
// looking for attributes after them, saves 38 K instructions, an eighth of a whole run of
// a program that registers them and formats 17 of their messages.
std::optional<Pattern> Parser::single_line_text() {
  const std::size_t end = text_end();
  if (end == pos_ || (end < src_.size() && (src_[end] == '{' || src_[end] == '}'))) {
    return std::nullopt;
  }
  std::size_t next = end;
  while (next < src_.size()) {
    std::size_t at = src_[next] == '\r' ? next + 2 : next + 1;  // past a line end
    const std::size_t line_start = at;
    while (at < src_.size() && src_[at] == ' ') ++at;
    const bool blank_line =
        at < src_.size() &&
        (src_[at] == '\n' || (src_[at] == '\r' && at + 1 < src_.size() && src_[at + 1] == '\n'));
    if (!blank_line) {
      if (at != line_start) return std::nullopt;
      if (at < src_.size() && (src_[at] == '{' || src_[at] == '.')) return std::nullopt;
      break;
    }
    next = at;
  }
  std::string_view text = src_.substr(pos_, end - pos_);
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  pos_ = end;
  Pattern pattern;
  pattern.elements.emplace_back(TextElement{std::string(text)});
  return pattern;
}

// inline_text ::= text_char+ (anything but "{", "}" and a line end)
bool Parser::inline_text(std::vector<RawElement>& out) {
  const std::size_t start = pos_;
  pos_ = text_end();
  if (pos_ == start) {
    if (peek() == '}') fail(SyntaxError::Kind::UnbalancedClosingBrace);
    return false;
  }
  out.emplace_back(TextElement{std::string(src_.substr(start, pos_ - start))});
  return true;
}

// Text makes up most of a resource, so it is scanned with memchr: to the end of the
// line, then back to the first brace before it. A line feed's CR ends the text too.
// Against a loop over the bytes this saves 7.5 K instructions on two resources of 18
// one-line messages.
std::size_t Parser::text_end() const {
  const char* const begin = src_.data() + pos_;
  const char* const end = src_.data() + src_.size();
  const auto find = [](const char* from, const char* to, char c) {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(to - from));
    return hit != nullptr ? static_cast<const char*>(hit) : to;
  };
  const char* const line_end = find(begin, end, '\n');
  const char* stop = find(begin, find(begin, line_end, '{'), '}');
  if (stop == line_end && line_end != end && line_end != begin && line_end[-1] == '\r') --stop;
  return static_cast<std::size_t>(stop - src_.data());
}

// blank_block ::= (blank_inline? line_end)+, then the indent of the next line.
// Only real line breaks count: at the end of the text nothing can follow.
std::optional<Indent> Parser::blank_block_then_indent(bool indent_required) {
  const std::size_t start = pos_;
  Indent indent;
  while (true) {
    const std::size_t line_start = pos_;
    blank_inline();
    if (!at_line_end()) {
      pos_ = line_start;
      break;
    }
    (void)blank_line_end();
    ++indent.line_ends;
  }
  indent.width = blank_inline();
  if (indent.line_ends == 0 || (indent_required && indent.width == 0)) {
    pos_ = start;
    return std::nullopt;
  }
  return indent;
}

// block_text ::= blank_block blank_inline indented_char inline_text?
bool Parser::block_text(std::vector<RawElement>& out) {
  const std::size_t start = pos_;
  std::optional<Indent> indent = blank_block_then_indent(true);
  if (!indent) return false;
  const char c = peek();
  if (at_end() || at_line_end() || c == '{' || c == '}' || c == '[' || c == '*' || c == '.') {
    pos_ = start;
    return false;
  }
  out.emplace_back(*indent);
  return inline_text(out);
}

// block_placeable ::= blank_block blank_inline? inline_placeable
bool Parser::block_placeable(std::vector<RawElement>& out) {
  const std::size_t start = pos_;
  std::optional<Indent> indent = blank_block_then_indent(false);
  if (!indent || peek() != '{') {
    pos_ = start;
    return false;
  }
  std::optional<Placeable> p = inline_placeable();
  if (!p) {
    pos_ = start;
    return false;
  }
  out.emplace_back(*indent);
  out.emplace_back(std::move(*p));
  return true;
}

// inline_placeable ::= "{" blank? (SelectExpression | InlineExpression) blank? "}"
// Both alternatives start with an InlineExpression, so it is read once.
std::optional<Placeable> Parser::inline_placeable() {
  const std::size_t start = pos_;
  if (!expect("{")) return std::nullopt;
  DepthGuard guard(*this);
  if (!guard.ok()) {
    pos_ = start;
    return std::nullopt;
  }
  blank();
  const std::size_t expression_start = pos_;
  std::optional<Expression> expression = inline_expression();
  if (!expression) {
    pos_ = start;
    return std::nullopt;
  }
  const std::size_t expression_end = pos_;
  blank();
  if (literal("->")) {
    expression = select_expression_rest(std::move(*expression), {expression_start, expression_end});
    if (!expression) {
      pos_ = start;
      return std::nullopt;
    }
  } else {
    pos_ = expression_end;
    const auto* term = std::get_if<TermReference>(&expression->value);
    if (term != nullptr && term->attribute) {
      fail_at(expression_start, expression_end, SyntaxError::Kind::TermAttributeAsPlaceable,
              *term->attribute);
      pos_ = start;
      return std::nullopt;
    }
  }
  blank();
  if (!expect("}")) {
    pos_ = start;
    return std::nullopt;
  }
  return Placeable{std::make_unique<Expression>(std::move(*expression))};
}

Pattern build_pattern(std::vector<RawElement> raw) {
  std::size_t common = std::numeric_limits<std::size_t>::max();
  for (const RawElement& e : raw) {
    if (const auto* indent = std::get_if<Indent>(&e)) common = std::min(common, indent->width);
  }
  Pattern pattern;
  std::vector<PatternElement>& out = pattern.elements;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (auto* indent = std::get_if<Indent>(&raw[i])) {
      // The line breaks before the first line of a pattern are not part of it.
      if (i > 0) append_text(out, std::string(indent->line_ends, '\n'));
      append_text(out, std::string(indent->width - common, ' '));
    } else if (auto* text = std::get_if<TextElement>(&raw[i])) {
      append_text(out, std::move(text->value));
    } else {
      out.emplace_back(std::move(std::get<Placeable>(raw[i])));
    }
  }
  if (!out.empty()) {
    if (auto* last = std::get_if<TextElement>(&out.back())) {
      const std::size_t keep = last->value.find_last_not_of(' ');
      last->value.erase(keep == std::string::npos ? 0 : keep + 1);
      if (last->value.empty()) out.pop_back();
    }
  }
  return pattern;
}

}  // namespace fluent::detail
