/*
 * Reads a TOML document line by line, using pos_ as the cursor into text_. Table headers switch
 * section_ to the table the builder opens and reset path_ to the header's key. Key/value lines are
 * declared in *section_ before their value is read, and then defined. When plain_lines_ is set, a
 * batch of plain lines is tried before the general rules. Each failure is returned upward as a
 * Failure carrying a span into the text.
 */
#include "parser.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/utf8.h"
#include "char_class.h"

namespace toml::detail {

Parser::Failure Parser::fail(Construct construct, base::Span span,
                             std::initializer_list<Expected> expected, Reason reason) const {
  return Failure(ParseError::syntax(construct, expected, reason, span));
}

Parser::Failure Parser::fail_at(Construct construct, std::size_t at,
                                std::initializer_list<Expected> expected, Reason reason) const {
  // A position at or past the end gives an empty span at the end of the text.
  if (at >= text_.size()) return fail(construct, {text_.size(), text_.size()}, expected, reason);
  // Cover the whole character so that the caret does not split it.
  const std::size_t length =
      static_cast<unsigned char>(text_[at]) < 0x80 ? 1 : base::decode_utf8(text_, at).length;
  return fail(construct, {at, at + length}, expected, reason);
}

void Parser::skip_space() { pos_ = run_end<is_blank>(text_, pos_); }

base::Result<Document, ParseError> Parser::parse_document() {
  // Offsets are kept in 32 bits.
  if (text_.size() >= UINT32_MAX) return Failure(ParseError::too_large());
  // A leading UTF-8 byte order mark is skipped.
  if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  section_ = &builder_.root();
  while (true) {
    skip_space();
    if (at_end()) break;
    if (plain_lines_ && is_bare_key_char(peek())) {
      auto plain = parse_plain_lines();
      if (!plain) return Failure(std::move(plain).error());
      // When the batch takes no line, parsing falls through to parse_expression at the same pos_.
      if (*plain) continue;
    }
    auto done = parse_expression();
    if (!done) return Failure(std::move(done).error());
  }
  return Document(builder_.finish());
}

Parser::Result<void> Parser::parse_expression() {
  switch (peek()) {
    case '\n':
      ++pos_;
      return {};
    case '\r':
    case '#':
      // A CR and a comment are both left to parse_line_end, which checks for the LF after a CR.
      return parse_line_end(Construct::None);
    case '[': {
      auto header = parse_table_header();
      if (!header) return header;
      return parse_line_end(Construct::TableHeader);
    }
    default: {
      auto keyval = parse_keyval(*section_);
      if (!keyval) return keyval;
      return parse_line_end(Construct::KeyValue);
    }
  }
}

// `after` names the construct that was just read, for the error when the line has trailing
// content.
Parser::Result<void> Parser::parse_line_end(Construct after) {
  skip_space();
  if (peek() == '#') {
    auto comment = parse_comment();
    if (!comment) return comment;
  }
  if (at_end()) return {};
  if (peek() == '\n') {
    ++pos_;
    return {};
  }
  if (peek() == '\r') {
    if (char_at(pos_ + 1) != '\n') {
      return fail(Construct::None, {pos_, pos_ + 1}, {}, Reason::BareCarriageReturn);
    }
    pos_ += 2;
    return {};
  }
  return fail_at(after, pos_, {Expected::Newline, Expected::Comment});
}

Parser::Result<void> Parser::parse_comment() {
  std::size_t i = pos_ + 1;
  while (i < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[i]);
    if (is_plain(c)) {
      ++i;
      continue;
    }
    // A carriage return is left to the line end, which checks for its line feed.
    if (c == '\n' || c == '\r') break;
    auto length = check_text_byte(i, Construct::Comment);
    if (!length) return Failure(std::move(length).error());
    i += *length;
  }
  pos_ = i;
  return {};
}

// "[[" makes an array-of-tables header, and its closing "]]" must be two adjacent brackets. The
// key is copied into path_ for messages, and section_ then points at the opened table, so the
// lines that follow land there.
Parser::Result<void> Parser::parse_table_header() {
  const std::size_t begin = pos_;
  const bool array = char_at(pos_ + 1) == '[';
  const Construct construct = array ? Construct::ArrayOfTablesHeader : Construct::TableHeader;
  const Expected close = array ? Expected::CloseDoubleBracket : Expected::CloseBracket;
  pos_ += array ? 2 : 1;
  auto key = parse_key();
  if (!key) return key;
  // parse_key stopped at a character other than '.', so only ']' may follow here.
  if (peek() != ']') return fail_at(construct, pos_, {Expected::Dot, close});
  ++pos_;
  if (array) {
    if (peek() != ']') return fail_at(construct, pos_, {close});
    ++pos_;
  }
  const base::Span header{begin, pos_};
  path_.assign(key_.begin(), key_.end());
  auto table = array ? builder_.open_array_table(key_, header) : builder_.open_table(key_, header);
  if (!table) return Failure(std::move(table).error());
  section_ = *table;
  return {};
}

// Blanks are allowed around dots, so "a . b" gives two segments, which are collected in key_.
Parser::Result<void> Parser::parse_key() {
  key_.clear();
  while (true) {
    skip_space();
    auto segment = parse_key_segment();
    if (!segment) return Failure(std::move(segment).error());
    // Each segment is one table deeper: one key may nest tables as deep as arrays and
    // inline tables may nest, and no deeper.
    if (key_.size() >= static_cast<std::size_t>(max_nesting_depth)) {
      return Failure(ParseError::recursion_limit({segment->begin, segment->end}));
    }
    key_.push_back(*segment);
    skip_space();
    if (peek() != '.') return {};
    ++pos_;
  }
}

// Bare segments are sliced straight from the text. Quoted ones reuse the string readers, with
// multi-line quotes rejected. A body that needed escapes is copied to the arena behind a 4-byte
// prefix holding its written length, because the two lengths differ. For example, `"a\tb"` is
// written in 6 bytes but holds 3.
Parser::Result<KeySegment> Parser::parse_key_segment() {
  const std::size_t begin = pos_;
  const char c = peek();
  if (is_bare_key_char(c)) {
    const std::size_t end = run_end<is_bare_key_char>(text_, pos_ + 1);
    pos_ = end;
    return KeySegment{text_.substr(begin, end - begin), offset(begin), offset(end), KeyBare};
  }
  if (c != '"' && c != '\'') return fail_at(Construct::Key, pos_, {Expected::BareKeyChar});
  if (text_.compare(pos_, 3, c == '"' ? "\"\"\"" : "'''") == 0) {
    return fail(Construct::Key, {pos_, pos_ + 3}, {}, Reason::MultilineKey);
  }
  auto body = c == '"' ? parse_basic_string() : parse_literal_string();
  if (!body) return Failure(std::move(body).error());
  if (!body->in_scratch) {
    return KeySegment{body->text, offset(begin), offset(pos_), KeyQuoted};
  }
  // Entry::key_span reads the written length from the four bytes before the key.
  const std::uint32_t written = offset(pos_ - begin);
  char* block = builder_.arena().allocate(sizeof written + body->text.size());
  std::memcpy(block, &written, sizeof written);
  std::memcpy(block + sizeof written, body->text.data(), body->text.size());
  return KeySegment{
      {block + sizeof written, body->text.size()}, offset(begin), offset(pos_), KeyOwned};
}

Parser::Result<Builder::DeclaredKey> Parser::parse_key_declaration(Table& table,
                                                                   std::size_t& first) {
  auto key = parse_key();
  if (!key) return Failure(std::move(key).error());
  // After the key, only '=' or '.' may follow.
  if (peek() != '=') return fail_at(Construct::KeyValue, pos_, {Expected::Dot, Expected::Equals});
  ++pos_;
  skip_space();

  // The key is placed, and a repeat reported, before its value is read: whatever the value
  // holds comes later in the text. path_ names the tables for messages while the value is
  // read; its inline tables reuse key_.
  first = path_.size();
  path_.insert(path_.end(), key_.begin(), key_.end());
  auto declared = builder_.declare_key(table, path_, first);
  if (!declared) path_.resize(first);
  return declared;
}

Parser::Result<void> Parser::parse_keyval(Table& table) {
  std::size_t first = 0;
  auto declared = parse_key_declaration(table, first);
  if (!declared) return Failure(std::move(declared).error());
  auto value = parse_value();
  // path_ is trimmed before the value's result is checked, so it is restored whether the value
  // succeeded or failed.
  path_.resize(first);
  if (!value) return Failure(std::move(value).error());
  Builder::define(*declared, *value);
  return {};
}

Parser::Result<Value> Parser::parse_value() {
  // '[' and '{' start nested values. Every other character goes to the string or bare-value
  // readers.
  if (peek() == '[' || peek() == '{') return parse_nested_value();
  return parse_scalar_value();
}

Parser::Result<Value> Parser::parse_scalar_value() {
  if (peek() == '"' || peek() == '\'') return parse_string_value();
  return parse_bare_value();
}

}  // namespace toml::detail
