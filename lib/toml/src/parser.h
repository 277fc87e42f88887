// Parser: recursive descent over a TOML 1.0.0 text, one function per grammar rule, except
// that arrays and inline tables nest on a stack of their own (parse_nested.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/span.h"
#include "builder.h"
#include "key_segment.h"
#include "short_decimal.h"
#include "toml/document.h"
#include "toml/parse.h"

namespace toml::detail {

class Parser {
 public:
  // `plain_lines` false reads every line by the general rules, for tests that compare.
  explicit Parser(std::string_view text, bool plain_lines = true)
      : text_(text), plain_lines_(plain_lines), builder_(text) {}

  base::Result<Document, ParseError> parse_document();

 private:
  template <class T>
  using Result = base::Result<T, ParseError>;
  using Failure = base::Unexpected<ParseError>;

  // A string's text: borrowed from the document, or resolved into scratch_.
  struct StringBody {
    std::string_view text;
    bool in_scratch = false;
  };

  // parse_plain.cpp: the common line of a long table.
  // Reads the plain line at `at` into `line` (all but its hash) and sets `next` to where
  // the next line starts; false, and no effect, when it is not one.
  bool scan_plain_line(std::size_t at, Builder::PlainEntry& line, std::size_t& next) const;
  // Reads the plain lines from pos_ on into the section, a batch of them; false when the
  // line at pos_ is not plain.
  Result<bool> parse_plain_lines();

  // parser.cpp: document structure.
  Result<void> parse_expression();
  Result<void> parse_table_header();
  Result<void> parse_keyval(Table& table);
  // Reads `key =` up to its value and declares the key in `table`; path_ names the key's
  // tables from `first` on until the value has been read.
  Result<Builder::DeclaredKey> parse_key_declaration(Table& table, std::size_t& first);
  Result<void> parse_key();
  Result<KeySegment> parse_key_segment();
  Result<void> parse_line_end(Construct after);
  Result<void> parse_comment();
  Result<Value> parse_value();
  // A string, number, boolean or date-time.
  Result<Value> parse_scalar_value();

  // parse_nested.cpp: arrays and inline tables, read in a loop over the open ones, so
  // that the call stack takes the same room at every depth of nesting.
  struct OpenValue {
    Value value;
    bool has_item = false;  // an element or a key-value pair has been read into it
    // An inline table: the key whose value is being read, and where path_ names it.
    std::size_t path_first = 0;
    Builder::DeclaredKey key{};
  };
  // Reads the array or inline table at pos_ with all it holds.
  Result<Value> parse_nested_value();
  // Opens the array or inline table at pos_ on open_.
  Result<void> open_nested();
  // Moves over what separates the items of the innermost open value: true when pos_ is
  // at the next item's value, false when it is at the closing bracket or brace.
  Result<bool> to_next_array_item(OpenValue& open);
  Result<bool> to_next_table_item(OpenValue& open);
  // Adds a value read to the innermost open value.
  void add_item(OpenValue& open, const Value& item);
  Result<void> skip_array_space();

  // parse_string.cpp
  Result<Value> parse_string_value();
  Result<StringBody> parse_basic_string();
  Result<StringBody> parse_literal_string();
  Result<StringBody> parse_multiline_string(char quote);
  Result<std::size_t> parse_escape(std::size_t at, std::string& out);
  Result<std::size_t> parse_unicode_escape(std::size_t at, std::size_t digits, std::string& out);
  // Checks one byte that is not plain printable ASCII inside a string or comment and
  // returns how many bytes it starts (a UTF-8 sequence or a tab).
  Result<std::size_t> check_text_byte(std::size_t at, Construct construct);
  std::string_view keep(const StringBody& body);

  // parse_number.cpp: numbers, booleans and date-times (the bare-word values).
  // The value of the decimal digits text_[begin, end) (at least one) when they follow the
  // short decimal rule; false leaves them to parse_integer.
  bool read_short_decimal(std::size_t begin, std::size_t end, std::int64_t& number) const {
    const std::string_view digits = text_.substr(begin, end - begin);
    if (!is_short_decimal(digits)) return false;
    number = short_decimal_value(digits);
    return true;
  }
  Result<Value> parse_bare_value();
  Result<Value> parse_number(std::size_t begin, std::size_t end);
  Result<Value> parse_integer(std::size_t begin, std::size_t end, std::size_t digits, bool minus);
  Result<Value> parse_float(std::size_t begin, std::size_t end, std::size_t digits);
  Result<std::size_t> scan_digits(std::size_t at, std::size_t end, int base, Construct construct);
  Result<Value> parse_date_time(std::size_t begin, std::size_t end);
  Result<Value> parse_local_time(std::size_t begin, std::size_t end);
  Result<std::size_t> parse_time(std::size_t at, std::size_t end, DateTimeFields& fields);
  Result<int> parse_two_digits(std::size_t at, std::size_t end, int max, Reason range);
  Result<void> expect_char(std::size_t at, std::size_t end, char c, Expected item);

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  char char_at(std::size_t at) const { return at < text_.size() ? text_[at] : '\0'; }
  void skip_space();
  static std::uint32_t offset(std::size_t n) { return static_cast<std::uint32_t>(n); }

  Failure fail(Construct construct, base::Span span, std::initializer_list<Expected> expected,
               Reason reason = Reason::None) const;
  // Fails at one byte, or at the end of the text when `at` is past it.
  Failure fail_at(Construct construct, std::size_t at, std::initializer_list<Expected> expected,
                  Reason reason = Reason::None) const;

  std::string_view text_;
  bool plain_lines_ = true;
  std::size_t pos_ = 0;
  Builder builder_;
  Table* section_ = nullptr;
  std::vector<KeySegment> key_;   // the key being read
  std::vector<KeySegment> path_;  // names the table being filled, for messages
  std::string scratch_;           // a string whose escapes are being resolved
  std::string number_;            // a float's digits without underscores
  std::vector<OpenValue> open_;   // the arrays and inline tables being read, innermost last
  // The batch of parse_plain_lines, kept here so that it is not initialized for each one.
  static constexpr std::size_t plain_batch_size = 16;
  std::array<Builder::PlainEntry, plain_batch_size> plain_batch_;
};

}  // namespace toml::detail
