// The plain line of a long table, `key = 123` or `key = inf` with a bare key, read a batch
// at a time. A line that is anything more (a sign, underscores, another value, a comment,
// a dotted key) is left to the general rules, which read it from its start: the same
// classes of bytes and the same decimal rule read it here, and only what they accept.
#include <cstdint>

#include "char_class.h"
#include "parser.h"

namespace toml::detail {

bool Parser::scan_plain_line(std::size_t at, Builder::PlainEntry& line, std::size_t& next) const {
  const std::size_t key_end = run_end<is_bare_key_char>(text_, at);
  if (key_end == at || key_end - at > UINT8_MAX) return false;
  std::size_t p = run_end<is_blank>(text_, key_end);
  if (char_at(p) != '=') return false;
  const std::size_t value = run_end<is_blank>(text_, p + 1);
  std::size_t value_end = run_end<is_digit>(text_, value);
  RowForm form = RowForm::Decimal;
  if (value_end != value) {
    if (!is_short_decimal(text_.substr(value, value_end - value))) return false;
  } else if (text_.compare(value, 3, "inf") == 0) {
    value_end = value + 3;
    form = RowForm::Infinity;
  } else {
    return false;
  }
  p = run_end<is_blank>(text_, value_end);
  if (p < text_.size()) {
    if (text_[p] == '\n') {
      p += 1;
    } else if (text_[p] == '\r' && char_at(p + 1) == '\n') {
      p += 2;
    } else {
      return false;
    }
  }
  line.key = {text_.substr(at, key_end - at), offset(at), offset(key_end), KeyBare};
  line.row = PlainRow(offset(at), static_cast<std::uint8_t>(key_end - at), form,
                      offset(value_end - value));
  next = p;
  return true;
}

Parser::Result<bool> Parser::parse_plain_lines() {
  // The keys of a batch are read before any is placed, so that the index slots of the later
  // ones load while the earlier ones are placed: a program that reads a table of 10^6
  // plain lines, sorts and prints it spends 274 against 403 ms of CPU with the general
  // rules alone (task-clock medians of 21, one CPU). A repeated key is still reported
  // before anything after it is built; only the rest of its batch was scanned.
  std::array<Builder::PlainEntry, plain_batch_size>& lines = plain_batch_;
  std::size_t count = 0;
  std::size_t at = pos_;
  for (; count < lines.size() && scan_plain_line(at, lines[count], at); ++count) {
    lines[count].hash = Builder::prefetch_key(*section_, lines[count].key.text);
  }
  auto added = Builder::add_plain_entries(*section_, path_, {lines.data(), count});
  if (!added) return Failure(std::move(added).error());
  pos_ = at;
  return count > 0;
}

}  // namespace toml::detail
