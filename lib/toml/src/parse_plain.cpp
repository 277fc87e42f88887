// The plain line of a long table, `key = 123` or `key = inf` with a bare key, read apart
// from the general rules and a batch at a time. A line that is anything more (a sign,
// underscores, another value, a comment, a dotted key) is left to the general rules,
// which read it from its start: this path only ever accepts what they accept, and yields
// the same key, value and spans.
#include <algorithm>
#include <limits>

#include "byte_runs.h"
#include "char_class.h"
#include "line_window.h"
#include "parser.h"

namespace toml::detail {
namespace {

// Decimal integers this long cannot overflow 64 bits.
constexpr std::size_t max_plain_digits = 18;

// A table that reaches this many plain lines is taken for a long list: its key index is
// sized once for as many more lines, as long as the last batch's, as the rest of the text
// holds, in place of a rebuild at every doubling: 10^6 lines parse in 55.9 against
// 69.5 ms (bench/toml ours/1000000 on one CPU, medians of 5). At most one line per 32
// bytes is expected, which keeps the index to half the text at most.
constexpr std::size_t long_table = std::size_t{1} << 12;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Where the parts of a plain line lie, in bytes from its start: the key is [0, key_end),
// the value [value, value_end) (digits, or `inf`), and the next line starts at `next`.
struct PlainShape {
  std::size_t key_end;
  std::size_t value;
  std::size_t value_end;
  std::size_t next;
};

// The shape of the line at `line`, read part by part up to `end`; false when it is no
// plain line.
bool shape_by_runs(const char* line, const char* end, PlainShape& shape) {
  const auto offset_of = [line](const char* q) { return static_cast<std::size_t>(q - line); };
  const char* p = bare_key_end(line, end);
  if (p == line) return false;
  shape.key_end = offset_of(p);
  while (p != end && is_blank(*p)) ++p;
  if (p == end || *p != '=') return false;
  ++p;
  while (p != end && is_blank(*p)) ++p;
  shape.value = offset_of(p);
  if (p != end && is_digit(*p)) {
    p = digits_end(p, end);
  } else if (end - p >= 3 && p[0] == 'i' && p[1] == 'n' && p[2] == 'f') {
    p += 3;
  } else {
    return false;
  }
  shape.value_end = offset_of(p);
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
  shape.next = offset_of(p);
  return true;
}

#if defined(__SSE2__)
// The same from the classes of the line's first LineWindow::size bytes, when the whole
// line and its line end lie among them; false leaves the line to shape_by_runs, which
// decides. Found at a glance, the parts of the lines of metrics-1e5 take 22.0 M instead of
// 29.7 M instructions (callgrind), and its 10^5 and 10^6 lines parse in 12.3 against 12.8
// and 82.3 against 87.6 ms (bench/toml parse_file on one CPU, medians and lower quartiles).
bool shape_in_window(const char* line, PlainShape& shape) {
  constexpr unsigned size = LineWindow::size;
  const LineWindow window(line);
  const unsigned key_end = window.key_end(0);
  if (key_end == 0 || key_end == size) return false;
  unsigned at = window.blanks_end(key_end);
  if (at == size || !window.is_equals(at)) return false;
  const unsigned value = window.blanks_end(at + 1);
  if (value == size) return false;
  unsigned value_end = 0;
  if (window.is_digit(value)) {
    value_end = window.digits_end(value);
  } else if (value + 3 <= size && line[value] == 'i' && line[value + 1] == 'n' &&
             line[value + 2] == 'f') {
    value_end = value + 3;
  } else {
    return false;
  }
  at = window.blanks_end(value_end);
  if (at == size) return false;
  if (window.is_line_feed(at)) {
    shape.next = at + 1;
  } else if (at + 1 < size && window.is_carriage_return(at) && window.is_line_feed(at + 1)) {
    shape.next = at + 2;
  } else {
    return false;
  }
  shape.key_end = key_end;
  shape.value = value;
  shape.value_end = value_end;
  return true;
}
#endif

}  // namespace

bool Parser::scan_plain_line(std::size_t at, Builder::PlainEntry& line, std::size_t& next) const {
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  const char* const start = begin + at;
  PlainShape shape;
#if defined(__SSE2__)
  const bool in_window = end - start >= LineWindow::size && shape_in_window(start, shape);
#else
  const bool in_window = false;
#endif
  if (!in_window && !shape_by_runs(start, end, shape)) return false;
  const char* const value = start + shape.value;
  const std::size_t value_begin = at + shape.value;
  const std::size_t value_end = at + shape.value_end;
  if (is_digit(*value)) {
    const std::size_t digits = shape.value_end - shape.value;
    if (digits > max_plain_digits || (digits > 1 && *value == '0')) return false;
    std::uint64_t number = 0;
    if (digits <= 8 && end - value >= 8) {
      number = eight_digits_value(value, digits);
    } else if (digits <= 16 && end - value >= 16) {
      number = eight_digits_value(value, digits - 8) * 100000000 +
               eight_digits_value(value + digits - 8, 8);
    } else {
      for (std::size_t i = 0; i < digits; ++i)
        number = number * 10 + static_cast<unsigned char>(value[i] - '0');
    }
    Builder::set_integer(line.value, static_cast<std::int64_t>(number), {value_begin, value_end});
  } else {
    Builder::set_float(line.value, std::numeric_limits<double>::infinity(),
                       {value_begin, value_end});
  }
  line.key = {{start, shape.key_end}, offset(at), offset(at + shape.key_end), KeyBare};
  next = at + shape.next;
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
  if (count == lines.size()) {
    const std::size_t size = Builder::entries_so_far(*section_);
    if (size >= long_table && size - plain_batch_size < long_table) {
      expect_long_table(size, at - pos_, at);
    }
  }
  pos_ = at;
  return count > 0;
}

void Parser::expect_long_table(std::size_t size, std::size_t batch_bytes, std::size_t batch_end) {
  const std::size_t rest = text_.size() - batch_end;
  const std::size_t line_bytes = std::max<std::size_t>(batch_bytes / plain_batch_size, 32);
  Builder::expect_entries(*section_, size + rest / line_bytes);
}

}  // namespace toml::detail
