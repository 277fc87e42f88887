// Arrays and inline tables. Each one open is a record on open_, on the heap, rather than
// a call: nesting 128 levels deep took 135 KiB of stack as recursive calls of about 1 KiB
// each, and the whole run must fit in 64 KiB.
#include <utility>

#include "parser.h"

namespace toml::detail {

Parser::Result<Value> Parser::parse_nested_value() {
  // open_ is cleared first because an earlier call that returned a failure left its open records
  // on the stack.
  open_.clear();
  if (auto opened = open_nested(); !opened) return Failure(std::move(opened).error());
  while (true) {
    // `open` is fetched afresh on each pass because open_nested grows open_, which can move its
    // records and leave an older reference dangling.
    OpenValue& open = open_.back();
    auto at_item =
        open.value.kind() == ValueKind::Array ? to_next_array_item(open) : to_next_table_item(open);
    if (!at_item) return Failure(std::move(at_item).error());
    // True means pos_ is at an item. For an inline table, its key has already been declared and
    // stored in open.key, so only the value is read here.
    if (*at_item) {
      // A nested opener pushes a new record, and the loop goes on inside it. The current item is
      // added to its parent only when its closer is reached.
      if (peek() == '[' || peek() == '{') {
        if (auto opened = open_nested(); !opened) return Failure(std::move(opened).error());
        continue;
      }
      auto item = parse_scalar_value();
      if (!item) return item;
      add_item(open, *item);
      continue;
    }
    // False from either scanner means the matching ']' or '}' is at pos_, so this steps past the
    // closer.
    ++pos_;
    // The value is copied out before pop_back destroys the record that `open` refers to.
    Value closed = open.value;
    Builder::set_end(closed, offset(pos_));
    open_.pop_back();
    if (open_.empty()) return closed;
    // The closed value becomes an item of the enclosing record, which for a table is defined at
    // the key that record stored.
    add_item(open_.back(), closed);
  }
}

// The depth check comes before the push, so the opener that would make the stack deeper than
// max_nesting_depth is refused with a span covering just that bracket. Any character other than
// '[' opens an inline table, so callers reach this only with '[' or '{' at pos_.
Parser::Result<void> Parser::open_nested() {
  const std::size_t begin = pos_;
  if (open_.size() >= static_cast<std::size_t>(max_nesting_depth)) {
    return Failure(ParseError::recursion_limit({begin, begin + 1}));
  }
  const bool array = peek() == '[';
  ++pos_;
  OpenValue& open = open_.emplace_back();
  open.value =
      array ? builder_.array_value(offset(begin)) : builder_.inline_table_value(offset(begin));
  return {};
}

// Arrays may span lines and hold comments. After an item, only ',' or ']' may follow. After the
// comma, ']' still closes, so "[1, 2,]" is accepted. A second comma, as in "[1,,2]", or the end of
// the text, as in "[1,", is an error expecting a value.
Parser::Result<bool> Parser::to_next_array_item(OpenValue& open) {
  if (auto space = skip_array_space(); !space) return Failure(std::move(space).error());
  if (open.has_item) {
    if (peek() == ']') return false;
    if (peek() != ',') {
      return fail_at(Construct::Array, pos_, {Expected::Comma, Expected::CloseBracket});
    }
    ++pos_;
    if (auto space = skip_array_space(); !space) return Failure(std::move(space).error());
  }
  if (peek() == ']') return false;
  if (peek() == ',' || at_end()) {
    return fail_at(Construct::Array, pos_, {Expected::Value, Expected::CloseBracket});
  }
  return true;
}

// Inline tables allow only blanks, so a line break is reported with its own reason. A trailing
// comma, as in "{a = 1,}", is rejected. On true, the key and its '=' have been read.
Parser::Result<bool> Parser::to_next_table_item(OpenValue& open) {
  const auto on_newline = [this] { return peek() == '\n' || peek() == '\r'; };
  skip_space();
  if (peek() == '}') return false;
  if (open.has_item) {
    if (peek() != ',') {
      return fail_at(Construct::InlineTable, pos_, {Expected::Comma, Expected::CloseBrace},
                     on_newline() ? Reason::InlineTableNewline : Reason::None);
    }
    ++pos_;
    skip_space();
    if (peek() == '}') {
      return fail(Construct::InlineTable, {pos_, pos_ + 1}, {Expected::Key}, Reason::TrailingComma);
    }
  }
  if (on_newline()) {
    return fail_at(Construct::InlineTable, pos_, {Expected::Key}, Reason::InlineTableNewline);
  }
  auto declared = parse_key_declaration(Builder::table_of(open.value), open.path_first);
  if (!declared) return Failure(std::move(declared).error());
  open.key = *declared;
  return true;
}

void Parser::add_item(OpenValue& open, const Value& item) {
  // has_item makes the next scan demand a separator before another item.
  open.has_item = true;
  if (open.value.kind() == ValueKind::Array) {
    Builder::append(open.value, item);
    return;
  }
  // The key's segments that parse_key_declaration appended to path_ are dropped before defining,
  // as parse_keyval does.
  path_.resize(open.path_first);
  Builder::define(open.key, item);
}

Parser::Result<void> Parser::skip_array_space() {
  while (true) {
    skip_space();
    const char c = peek();
    if (c == '\n') {
      ++pos_;
    } else if (c == '\r') {
      // CRLF is skipped as one line end, and a lone CR is an error. parse_comment stops before the
      // line end, so the next pass of the loop consumes it.
      if (char_at(pos_ + 1) != '\n') {
        return fail(Construct::Array, {pos_, pos_ + 1}, {}, Reason::BareCarriageReturn);
      }
      pos_ += 2;
    } else if (c == '#') {
      auto comment = parse_comment();
      if (!comment) return comment;
    } else {
      return {};
    }
  }
}

}  // namespace toml::detail
