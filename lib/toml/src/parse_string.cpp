// The four string forms of TOML 1.0.0: basic, literal, and their multi-line variants.
#include <cstring>

#include "base/utf8.h"
#include "char_class.h"
#include "parser.h"

namespace toml::detail {

// Callers send only bytes that are neither plain nor a line end. Tab is accepted, any other byte
// below 0x80 is a control character, and higher bytes are decoded as UTF-8, with the length of the
// whole sequence returned so the caller steps over the full character.
Parser::Result<std::size_t> Parser::check_text_byte(std::size_t at, Construct construct) {
  const auto c = static_cast<unsigned char>(text_[at]);
  if (c == '\t') return std::size_t{1};
  if (c < 0x80) return fail(construct, {at, at + 1}, {}, Reason::ControlCharacter);
  const base::DecodedScalar scalar = base::decode_utf8(text_, at);
  if (!scalar.valid) return fail(construct, {at, at + scalar.length}, {}, Reason::InvalidUtf8);
  return scalar.length;
}

// A body in scratch_ is copied to the arena because scratch_ is reused by the next string. A body
// borrowed from text_ is returned as it is.
std::string_view Parser::keep(const StringBody& body) {
  if (!body.in_scratch) return body.text;
  char* block = builder_.arena().allocate(body.text.size());
  if (!body.text.empty()) std::memcpy(block, body.text.data(), body.text.size());
  return {block, body.text.size()};
}

Parser::Result<Value> Parser::parse_string_value() {
  const std::size_t begin = pos_;
  const char quote = peek();
  // `"""` selects a multi-line string, while `""`, an empty basic string, does not match three
  // characters and takes the single-line path.
  const bool multiline = text_.compare(pos_, 3, quote == '"' ? "\"\"\"" : "'''") == 0;
  auto body = multiline      ? parse_multiline_string(quote)
              : quote == '"' ? parse_basic_string()
                             : parse_literal_string();
  if (!body) return Failure(std::move(body).error());
  return Builder::string_value(keep(*body), {begin, pos_});
}

// The first loop borrows the text up to the closing quote. At the first backslash, the part read
// so far is copied into scratch_, and the second loop decodes escapes into it. A raw line end
// fails expecting a quote, and so does an unterminated string, at the end of the text.
Parser::Result<Parser::StringBody> Parser::parse_basic_string() {
  const std::size_t start = pos_ + 1;
  const std::size_t size = text_.size();
  std::size_t i = start;
  // Most strings have no escape and are borrowed from the text as they are.
  while (i < size) {
    const auto c = static_cast<unsigned char>(text_[i]);
    if (c == '"') {
      pos_ = i + 1;
      return StringBody{text_.substr(start, i - start), false};
    }
    if (c == '\\') break;
    if (is_plain(c)) {
      ++i;
      continue;
    }
    if (c == '\n' || c == '\r') return fail_at(Construct::String, i, {Expected::Quote});
    auto length = check_text_byte(i, Construct::String);
    if (!length) return Failure(std::move(length).error());
    i += *length;
  }
  // i is at the backslash, so this copies exactly the escape-free prefix.
  scratch_.assign(text_.data() + start, i - start);
  while (i < size) {
    const auto c = static_cast<unsigned char>(text_[i]);
    if (c == '"') {
      pos_ = i + 1;
      return StringBody{scratch_, true};
    }
    if (c == '\\') {
      auto next = parse_escape(i, scratch_);
      if (!next) return Failure(std::move(next).error());
      i = *next;
      continue;
    }
    if (is_plain(c)) {
      scratch_ += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c == '\n' || c == '\r') return fail_at(Construct::String, i, {Expected::Quote});
    auto length = check_text_byte(i, Construct::String);
    if (!length) return Failure(std::move(length).error());
    scratch_.append(text_.data() + i, *length);
    i += *length;
  }
  return fail_at(Construct::String, size, {Expected::Quote});
}

// Literal strings have no escapes, so a successful result is always borrowed from text_.
Parser::Result<Parser::StringBody> Parser::parse_literal_string() {
  const std::size_t start = pos_ + 1;
  std::size_t i = start;
  while (i < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[i]);
    if (c == '\'') {
      pos_ = i + 1;
      return StringBody{text_.substr(start, i - start), false};
    }
    if (is_plain(c)) {
      ++i;
      continue;
    }
    if (c == '\n' || c == '\r') return fail_at(Construct::String, i, {Expected::Apostrophe});
    auto length = check_text_byte(i, Construct::String);
    if (!length) return Failure(std::move(length).error());
    i += *length;
  }
  return fail_at(Construct::String, i, {Expected::Apostrophe});
}

Parser::Result<Parser::StringBody> Parser::parse_multiline_string(char quote) {
  const bool basic = quote == '"';
  const std::size_t size = text_.size();
  std::size_t i = pos_ + 3;
  // A newline right after the opening delimiter is not part of the string.
  if (char_at(i) == '\n') {
    i += 1;
  } else if (char_at(i) == '\r' && char_at(i + 1) == '\n') {
    i += 2;
  }
  const std::size_t start = i;
  // The text is borrowed until an escape or a CRLF (read as LF) needs a copy.
  bool owned = false;
  // own copies the text from start up to the current i the first time it runs. After that, every
  // accepted byte is also appended to scratch_, so it must run before the byte at i is handled.
  const auto own = [&] {
    if (!owned) scratch_.assign(text_.data() + start, i - start);
    owned = true;
  };
  while (i < size) {
    const auto c = static_cast<unsigned char>(text_[i]);
    if (c == static_cast<unsigned char>(quote)) {
      std::size_t run = 1;
      while (i + run < size && text_[i + run] == quote) ++run;
      // A run of 3 to 5 quotes closes the string, with the last three as the delimiter and the
      // rest as content. For example, `x"""""` has a run of 5, so the content is x followed by two
      // quotes. A run shorter than 3 is just content.
      if (run >= 3) {
        // Up to two quotes may end the content, right before the closing delimiter.
        if (run > 5) return fail(Construct::String, {i, i + run}, {}, Reason::TooManyQuotes);
        const std::size_t content_end = i + run - 3;
        pos_ = i + run;
        if (!owned) return StringBody{text_.substr(start, content_end - start), false};
        scratch_.append(run - 3, quote);
        return StringBody{scratch_, true};
      }
      if (owned) scratch_.append(run, quote);
      i += run;
      continue;
    }
    if (basic && c == '\\') {
      own();
      // A backslash that ends a line trims the line end and all white space after it.
      std::size_t j = i + 1;
      j = run_end<is_blank>(text_, j);
      // Blanks after the backslash are allowed before the line end. Then every blank, LF and CRLF
      // is skipped, so "a \", then a line break, then "   b" gives "a b". A backslash followed by
      // blanks with no line end goes to parse_escape as an unknown escape.
      if (char_at(j) == '\n' || (char_at(j) == '\r' && char_at(j + 1) == '\n')) {
        while (j < size) {
          const char w = text_[j];
          if (is_blank(w) || w == '\n') {
            ++j;
          } else if (w == '\r' && char_at(j + 1) == '\n') {
            j += 2;
          } else {
            break;
          }
        }
        i = j;
        continue;
      }
      auto next = parse_escape(i, scratch_);
      if (!next) return Failure(std::move(next).error());
      i = *next;
      continue;
    }
    if (is_plain(c) || c == '\n') {
      if (owned) scratch_ += static_cast<char>(c);
      ++i;
      continue;
    }
    // CRLF is stored as LF, which forces a copy. A lone CR is an error.
    if (c == '\r') {
      if (char_at(i + 1) != '\n') {
        return fail(Construct::String, {i, i + 1}, {}, Reason::BareCarriageReturn);
      }
      own();
      scratch_ += '\n';
      i += 2;
      continue;
    }
    auto length = check_text_byte(i, Construct::String);
    if (!length) return Failure(std::move(length).error());
    if (owned) scratch_.append(text_.data() + i, *length);
    i += *length;
  }
  return fail_at(Construct::String, size,
                 {basic ? Expected::TripleQuote : Expected::TripleApostrophe});
}

// Each known escape appends its character to out and returns the index just past the escape. For
// an unknown one, the span covers the backslash and the next character, the whole UTF-8 sequence
// if it is non-ASCII. A backslash at the very end of the text is reported as a missing quote.
Parser::Result<std::size_t> Parser::parse_escape(std::size_t at, std::string& out) {
  const char code = char_at(at + 1);
  switch (code) {
    case 'b':
      out += '\b';
      return at + 2;
    case 't':
      out += '\t';
      return at + 2;
    case 'n':
      out += '\n';
      return at + 2;
    case 'f':
      out += '\f';
      return at + 2;
    case 'r':
      out += '\r';
      return at + 2;
    case '"':
      out += '"';
      return at + 2;
    case '\\':
      out += '\\';
      return at + 2;
    case 'u':
      return parse_unicode_escape(at, 4, out);
    case 'U':
      return parse_unicode_escape(at, 8, out);
    default:
      break;
  }
  if (at + 1 >= text_.size()) return fail_at(Construct::String, at + 1, {Expected::Quote});
  std::size_t end = at + 2;
  if (static_cast<unsigned char>(code) >= 0x80)
    end = at + 1 + base::decode_utf8(text_, at + 1).length;
  return fail(Construct::String, {at, end}, {}, Reason::UnknownEscape);
}

Parser::Result<std::size_t> Parser::parse_unicode_escape(std::size_t at, std::size_t digits,
                                                         std::string& out) {
  const std::size_t first = at + 2;
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    const int digit = digit_value(char_at(first + k));
    if (digit >= 16) return fail_at(Construct::String, first + k, {Expected::HexDigit});
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return fail(Construct::String, {at, first + digits}, {}, Reason::NotScalarValue);
  }
  base::append_utf8(out, static_cast<char32_t>(value));
  return first + digits;
}

}  // namespace toml::detail
