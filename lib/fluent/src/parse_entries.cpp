// Resource, entries, comments, attributes and Junk recovery.
#include <array>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "fluent/parser.h"
#include "parser.h"

namespace fluent {
namespace detail {
namespace {

// [a-zA-Z0-9_-] as a table: one load a character where the chain of range tests took
// four; reading the ids of two resources of 18 messages takes 2.5 K fewer instructions.
constexpr std::array<bool, 256> identifier_chars = base::ascii::byte_table(
    [](char c) { return base::ascii::is_alnum(c) || c == '_' || c == '-'; });

bool is_identifier_char(char c) { return identifier_chars[static_cast<unsigned char>(c)]; }

bool is_decisive(SyntaxError::Kind kind) {
  using Kind = SyntaxError::Kind;
  switch (kind) {
    case Kind::InvalidFunctionName:
    case Kind::InvalidSelector:
    case Kind::TermAttributeAsPlaceable:
    case Kind::PositionalArgumentFollowsNamed:
    case Kind::DuplicatedNamedArgument:
    case Kind::NestingTooDeep:
    case Kind::MissingDefaultVariant:
    case Kind::MultipleDefaultVariants:
    case Kind::UnbalancedClosingBrace:
    case Kind::UnknownEscapeSequence:
    case Kind::InvalidUnicodeEscapeSequence:
    case Kind::UnterminatedStringLiteral:
      return true;
    default:
      return false;
  }
}

// Builds the body as entries arrive: joins adjacent comment lines of one level and
// attaches a "#" comment to the message or term right below it, as the Fluent syntax's
// AST construction does. A blank line between two entries keeps them apart.
class BodyAssembler {
 public:
  explicit BodyAssembler(std::vector<Entry>& body) : body_(body) {}

  void blank_lines() { previous_adjacent_ = false; }

  // Taken by reference: by value each entry was moved and destroyed once more, 3.6 K
  // instructions on two resources of 18 messages.
  void add(Entry&& entry) {
    Comment* previous =
        previous_adjacent_ && !body_.empty() ? std::get_if<Comment>(&body_.back()) : nullptr;
    previous_adjacent_ = true;
    if (auto* comment = std::get_if<Comment>(&entry);
        comment != nullptr && previous != nullptr && previous->level == comment->level) {
      previous->content += '\n';
      previous->content += comment->content;
      return;
    }
    if (previous != nullptr && previous->level == Comment::Level::Comment) {
      std::optional<std::string>* slot = nullptr;
      if (auto* m = std::get_if<Message>(&entry)) slot = &m->comment;
      if (auto* t = std::get_if<Term>(&entry)) slot = &t->comment;
      if (slot != nullptr) {
        *slot = std::move(previous->content);
        body_.pop_back();
      }
    }
    body_.push_back(std::move(entry));
  }

 private:
  std::vector<Entry>& body_;
  bool previous_adjacent_ = false;  // body_.back() came right before the next entry
};

// The entry built inside the optional that carries it: Entry(...) and then the optional
// cost each entry one more move and destruction, 3.9 K instructions on two resources of
// 18 messages.
template <class Kind>
std::optional<Entry> in_entry(Kind&& parsed) {
  return std::optional<Entry>(std::in_place, std::in_place_type<std::remove_cvref_t<Kind>>,
                              std::forward<Kind>(parsed));
}

// Entries begin on lines that start with "#", "-" or a letter: counting those (up to a
// bound, as comment lines join and a forged text could be all of them) lets the body be
// allocated once rather than grow by doubling, moving its entries each time: 11 K fewer
// instructions for two resources of 18 messages.
std::size_t estimate_entries(std::string_view source) {
  constexpr std::size_t most = 1024;
  std::size_t count = 0;
  for (std::size_t at = 0; at < source.size() && count < most;) {
    const char c = source[at];
    if (c == '#' || c == '-' || base::ascii::is_alpha(c)) ++count;
    const std::size_t line_end = source.find('\n', at);
    if (line_end == std::string_view::npos) break;
    at = line_end + 1;
  }
  return count;
}

}  // namespace

ParseResult Parser::parse() {
  ParseResult result;
  result.resource.body.reserve(estimate_entries(src_));
  BodyAssembler body(result.resource.body);
  while (!at_end()) {
    const std::size_t start = pos_;
    bool blank_lines = false;
    while (!at_end()) {
      const std::size_t line_start = pos_;
      blank_inline();
      // Looked at before it is taken: a line that is not blank is no failed rule, and
      // recording one at every entry cost 4 K instructions on two resources of 18.
      if (!at_end() && !at_line_end()) {
        pos_ = line_start;
        break;
      }
      (void)line_end();
      if (pos_ == line_start) break;  // the end of the text
      blank_lines = true;
    }
    if (blank_lines) {
      body.blank_lines();
      continue;
    }
    furthest_.reset();
    decided_ = false;
    too_deep_ = false;
    depth_ = 0;
    if (std::optional<Entry> e = entry()) {
      body.add(std::move(*e));
      continue;
    }
    pos_ = start;
    Junk j = junk(start);
    result.errors.push_back(
        furthest_.value_or(SyntaxError(SyntaxError::Kind::ExpectedEntry, {}, {start, start + 1})));
    body.add(Entry(std::move(j)));
  }
  return result;
}

std::optional<Entry> Parser::entry() {
  const char c = peek();
  if (c == '#') {
    if (auto comment = comment_line()) return in_entry(std::move(*comment));
    return std::nullopt;
  }
  const std::size_t start = pos_;
  if (c == '-') {
    std::optional<Term> t = term();
    if (!t) return std::nullopt;
    if (!line_end()) {
      pos_ = start;
      return std::nullopt;
    }
    return in_entry(std::move(*t));
  }
  if (base::ascii::is_alpha(c)) return message_line(start);
  fail(SyntaxError::Kind::ExpectedEntry);
  return std::nullopt;
}

// CommentLine ::= ("###" | "##" | "#") ("\u0020" comment_char*)? line_end
std::optional<Comment> Parser::comment_line() {
  const std::size_t start = pos_;
  std::size_t sigils = 0;
  while (sigils < 3 && peek() == '#') {
    ++pos_;
    ++sigils;
  }
  Comment comment;
  comment.level = sigils == 1   ? Comment::Level::Comment
                  : sigils == 2 ? Comment::Level::Group
                                : Comment::Level::Resource;
  if (peek() == ' ') {
    ++pos_;
    const std::size_t content_start = pos_;
    while (!at_end() && !at_line_end()) ++pos_;
    comment.content = std::string(src_.substr(content_start, pos_ - content_start));
  }
  if (!line_end()) {
    pos_ = start;
    return std::nullopt;
  }
  return comment;
}

// Message line_end, one object from the message rule to the caller: moving the message
// out of an optional of its own into the entry cost 2.5 K instructions on two resources
// of 18 messages.
std::optional<Entry> Parser::message_line(std::size_t start) {
  std::optional<Entry> parsed = message();
  if (parsed && !line_end()) {
    pos_ = start;
    parsed.reset();
  }
  return parsed;
}

// Message ::= Identifier blank_inline? "=" blank_inline? ((Pattern Attribute*) | (Attribute+))
std::optional<Entry> Parser::message() {
  const std::size_t start = pos_;
  std::optional<std::string_view> id = identifier();
  if (!id) return std::nullopt;
  blank_inline();
  if (!expect("=")) {
    pos_ = start;
    return std::nullopt;
  }
  blank_inline();
  Message m;
  m.id = *id;
  // A one-line text is known to have no attributes after it.
  m.value = single_line_text();
  if (!m.value) {
    m.value = pattern();
    m.attributes = attributes();
  }
  if (!m.value && m.attributes.empty()) {
    fail(SyntaxError::Kind::ExpectedMessageField, m.id);
    pos_ = start;
    return std::nullopt;
  }
  m.span = {start, pos_};
  return in_entry(std::move(m));
}

// Term ::= "-" Identifier blank_inline? "=" blank_inline? Pattern Attribute*
std::optional<Term> Parser::term() {
  const std::size_t start = pos_;
  ++pos_;  // "-"
  std::optional<std::string_view> id = identifier();
  if (!id) {
    pos_ = start;
    return std::nullopt;
  }
  blank_inline();
  if (!expect("=")) {
    pos_ = start;
    return std::nullopt;
  }
  blank_inline();
  std::optional<Pattern> value = pattern();
  if (!value) {
    fail(SyntaxError::Kind::ExpectedTermValue, std::string(*id));
    pos_ = start;
    return std::nullopt;
  }
  Term t;
  t.id = *id;
  t.value = std::move(*value);
  t.attributes = attributes();
  t.span = {start, pos_};
  return t;
}

std::vector<Attribute> Parser::attributes() {
  std::vector<Attribute> list;
  while (std::optional<Attribute> a = attribute()) list.push_back(std::move(*a));
  return list;
}

// Attribute ::= line_end blank? "." Identifier blank_inline? "=" blank_inline? Pattern
std::optional<Attribute> Parser::attribute() {
  const std::size_t start = pos_;
  if (!blank_line_end()) return std::nullopt;
  blank();
  // Only a "." makes this an attribute; anything else is no failure of one.
  std::optional<std::string_view> id;
  if (literal(".") && (id = identifier())) {
    blank_inline();
    if (expect("=")) {
      blank_inline();
      if (std::optional<Pattern> value = pattern())
        return Attribute{std::string(*id), std::move(*value)};
    }
  }
  pos_ = start;
  return std::nullopt;
}

// Junk ::= junk_line (junk_line - "#" - "-" - [a-zA-Z])*
Junk Parser::junk(std::size_t start) {
  pos_ = start;
  do {
    while (!at_end() && src_[pos_] != '\n') ++pos_;
    if (!at_end()) ++pos_;
  } while (!at_end() && peek() != '#' && peek() != '-' && !base::ascii::is_alpha(peek()));
  return Junk{std::string(src_.substr(start, pos_ - start)), {start, pos_}};
}

std::optional<std::string_view> Parser::identifier() {
  if (!base::ascii::is_alpha(peek())) {
    fail(SyntaxError::Kind::ExpectedCharRange, "a-zA-Z");
    return std::nullopt;
  }
  const std::size_t start = pos_;
  std::size_t end = pos_ + 1;
  while (end < src_.size() && is_identifier_char(src_[end])) ++end;
  pos_ = end;
  return src_.substr(start, end - start);
}

std::size_t Parser::char_end(std::size_t offset) const {
  return offset < src_.size() ? offset + base::decode_utf8(src_, offset).length : src_.size();
}

bool Parser::line_end() {
  if (at_end()) return true;
  return blank_line_end();
}

bool Parser::blank_line_end() {
  if (peek() == '\n') {
    ++pos_;
    return true;
  }
  if (peek() == '\r' && peek(1) == '\n') {
    pos_ += 2;
    return true;
  }
  fail(SyntaxError::Kind::ExpectedLineEnd);
  return false;
}

std::size_t Parser::blank_inline() {
  const std::size_t start = pos_;
  while (peek() == ' ') ++pos_;
  return pos_ - start;
}

// blank ::= (blank_inline | line_end)+, here optional; the end of the text adds nothing.
void Parser::blank() {
  while (peek() == ' ' || at_line_end()) {
    pos_ += peek() == '\r' ? std::size_t{2} : std::size_t{1};
  }
}

void Parser::fail_expected(std::string_view token) {
  fail(SyntaxError::Kind::ExpectedToken, std::string(token));
}

void Parser::fail(SyntaxError::Kind kind, std::string detail) {
  fail_at(pos_, pos_ < src_.size() ? pos_ + 1 : pos_, kind, std::move(detail));
}

void Parser::fail_at(std::size_t at, std::size_t end, SyntaxError::Kind kind, std::string detail) {
  // A rule the text breaks outright (a bad selector, nesting too deep) dooms the entry
  // whatever the parser tries next, so its error is kept. Otherwise the furthest failure
  // wins, and at one position the last: the enclosing rule's expectation, tried after
  // the optional parts that might have continued there.
  if (decided_) return;
  decided_ = is_decisive(kind);
  if (furthest_ && furthest_->span().begin > at && !decided_) return;
  furthest_.emplace(kind, std::move(detail), base::Span{at, end});
}

}  // namespace detail

ParseResult parse_resource(std::string_view source) { return detail::Parser(source).parse(); }

}  // namespace fluent
