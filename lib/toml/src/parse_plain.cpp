// The plain line of a long table, `key = 123` or `key = inf` with a bare key, read apart
// from the general rules and a batch at a time. A line that is anything more (a sign,
// underscores, another value, a comment, a dotted key) is left to the general rules,
// which read it from its start: this path only ever accepts what they accept, and yields
// the same key, value and spans.
#include <algorithm>
#include <limits>

#include "byte_runs.h"
#include "char_class.h"
#include "parser.h"

namespace toml::detail {
namespace {

// Decimal integers this long cannot overflow 64 bits.
constexpr std::size_t max_plain_digits = 18;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool Parser::scan_plain_line(std::size_t at, Builder::PlainEntry& line, std::size_t& next) const {
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  const auto offset_of = [begin](const char* q) { return static_cast<std::size_t>(q - begin); };
  const char* p = bare_key_end(begin + at, end);
  const char* const key_end = p;
  if (key_end == begin + at) return false;
  while (p != end && is_blank(*p)) ++p;
  if (p == end || *p != '=') return false;
  ++p;
  while (p != end && is_blank(*p)) ++p;
  const char* const value = p;
  if (p != end && is_digit(*p)) {
    p = digits_end(p, end);
    const auto digits = static_cast<std::size_t>(p - value);
    if (digits > max_plain_digits || (digits > 1 && *value == '0')) return false;
    std::uint64_t number = 0;
    if (digits <= 8 && end - value >= 8) {
      number = eight_digits_value(value, digits);
    } else if (digits <= 16 && end - value >= 16) {
      number = eight_digits_value(value, digits - 8) * 100000000 +
               eight_digits_value(value + digits - 8, 8);
    } else {
      for (const char* q = value; q != p; ++q)
        number = number * 10 + static_cast<unsigned char>(*q - '0');
    }
    Builder::set_integer(line.value, static_cast<std::int64_t>(number),
                         {offset_of(value), offset_of(p)});
  } else if (end - p >= 3 && p[0] == 'i' && p[1] == 'n' && p[2] == 'f') {
    p += 3;
    Builder::set_float(line.value, std::numeric_limits<double>::infinity(),
                       {offset_of(value), offset_of(p)});
  } else {
    return false;
  }
  while (p != end && is_blank(*p)) ++p;
  if (p != end) {
    if (*p == '\n') {
      ++p;
    } else if (*p == '\r' && end - p >= 2 && p[1] == '\n') {
      p += 2;
    } else {
      return false;
    }
  }
  line.key = {
      {begin + at, offset_of(key_end) - at}, offset(at), offset(offset_of(key_end)), KeyBare};
  next = offset_of(p);
  return true;
}

Parser::Result<bool> Parser::parse_plain_lines() {
  // The keys of a batch are read before any is placed, so that the index slots of the later
  // ones load while the earlier ones are placed: a table of 10^6 plain lines (an 8 MiB
  // index) parses in 130 ms against 210 one key at a time. A repeated key is still
  // reported before anything after it is built; only the rest of its batch was scanned.
  std::array<Builder::PlainEntry, plain_batch_size>& lines = plain_batch_;
  std::size_t count = 0;
  std::size_t at = pos_;
  for (; count < lines.size() && scan_plain_line(at, lines[count], at); ++count) {
    lines[count].hash = Builder::prefetch_key(*section_, lines[count].key.text);
  }
  auto added = Builder::add_plain_entries(*section_, path_, {lines.data(), count});
  if (!added) return Failure(std::move(added).error());
  if (count == lines.size()) expect_long_table(at - pos_, at);
  pos_ = at;
  return count > 0;
}

void Parser::expect_long_table(std::size_t batch_bytes, std::size_t batch_end) {
  // A table that reaches this many plain lines is taken for a long list: its key index is
  // sized once for as many more lines, as long as this batch's, as the rest of the text
  // holds, in place of a rebuild at every doubling: 10^6 lines parse in 55.9 against
  // 69.5 ms (bench/toml ours/1000000 on one CPU, medians of 5). At most one line per 32
  // bytes is expected, which keeps the index to half the text at most.
  constexpr std::size_t long_table = std::size_t{1} << 12;
  const std::size_t size = Builder::entries_so_far(*section_);
  if (size < long_table || size - plain_batch_size >= long_table) return;
  const std::size_t rest = text_.size() - batch_end;
  const std::size_t line_bytes = std::max<std::size_t>(batch_bytes / plain_batch_size, 32);
  Builder::expect_entries(*section_, size + rest / line_bytes);
}

}  // namespace toml::detail
