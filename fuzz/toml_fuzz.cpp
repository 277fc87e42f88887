// Fuzzes the TOML reader: every outcome is a document whose values and keys lie inside
// the text and read back the same, or an error that points inside the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_sink.h"
#include "base/utf8.h"
#include "fuzz_support.h"
#include "parser.h"
#include "toml/document.h"
#include "toml/parse.h"

namespace {

using fuzz::require;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool within(base::Span span, std::string_view text) {
  return span.begin <= span.end && span.end <= text.size();
}

// Every kind that is not a container counts as a scalar, including dates and times.
bool is_scalar(toml::ValueKind kind) {
  return kind != toml::ValueKind::Array && kind != toml::ValueKind::InlineTable &&
         kind != toml::ValueKind::Table && kind != toml::ValueKind::ArrayOfTables;
}

bool has_date(toml::ValueKind kind) {
  return kind == toml::ValueKind::OffsetDateTime || kind == toml::ValueKind::LocalDateTime ||
         kind == toml::ValueKind::LocalDate;
}

bool has_time(toml::ValueKind kind) {
  return kind == toml::ValueKind::OffsetDateTime || kind == toml::ValueKind::LocalDateTime ||
         kind == toml::ValueKind::LocalTime;
}

// Floats compare by bit pattern, so 0.0 and -0.0 differ, while any two NaNs count as equal. Kinds
// with no case in the switch fall through to the date, time and offset comparisons.
bool same_scalar(const toml::Value& a, const toml::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case toml::ValueKind::String:
      return a.as_string() == b.as_string();
    case toml::ValueKind::Integer:
      return a.as_integer() == b.as_integer();
    case toml::ValueKind::Float: {
      const double x = a.as_float();
      const double y = b.as_float();
      return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
    }
    case toml::ValueKind::Boolean:
      return a.as_boolean() == b.as_boolean();
    default:
      break;
  }
  if (has_date(a.kind()) && !(a.as_date() == b.as_date())) return false;
  if (has_time(a.kind()) && !(a.as_time() == b.as_time())) return false;
  if (a.kind() == toml::ValueKind::OffsetDateTime &&
      a.as_offset_minutes() != b.as_offset_minutes()) {
    return false;
  }
  return true;
}

// Gregorian rule: 1900 is not a leap year, while 2000 and 2024 are.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexing needs a month from 1 to 12. check_date_time requires that range before it asks for
  // the day limit.
  return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

void check_date_time(const toml::Value& value) {
  if (has_date(value.kind())) {
    const toml::Date d = value.as_date();
    require(d.year >= 0 && d.year <= 9999, "date year out of range");
    require(d.month >= 1 && d.month <= 12, "date month out of range");
    require(d.day >= 1 && d.day <= days_in_month(d.year, d.month), "date day out of range");
  }
  if (has_time(value.kind())) {
    const toml::Time t = value.as_time();
    require(t.hour >= 0 && t.hour <= 23, "hour out of range");
    require(t.minute >= 0 && t.minute <= 59, "minute out of range");
    // A second of 60 is accepted, so leap seconds pass.
    require(t.second >= 0 && t.second <= 60, "second out of range");
    require(t.nanosecond < 1'000'000'000U, "nanosecond out of range");
  }
  if (value.kind() == toml::ValueKind::OffsetDateTime) {
    const int offset = value.as_offset_minutes();
    // The offset must lie strictly within one day either way, so ±1440 minutes fails.
    require(offset > -24 * 60 && offset < 24 * 60, "offset out of range");
  }
}

// A scalar's bytes, read as the value of a one-key document, give the same value.
void check_reads_back(const toml::Value& value, std::string_view text) {
  const base::Span span = value.span();
  std::string alone = "v = ";
  // The value's own bytes are appended to "v = ". A span over "0x1F" gives "v = 0x1F", which must
  // parse to the same integer.
  alone.append(text.substr(span.begin, span.end - span.begin));
  auto again = toml::parse(alone);
  require(again.has_value(), "a scalar's bytes do not parse on their own");
  const std::optional<toml::Value> read = again->root().find("v");
  require(read && same_scalar(value, *read), "a scalar's bytes read back differently");
}

void check_document(const toml::Document& document, std::string_view text) {
  // The walk keeps its own stack: headers can nest tables far deeper than the call stack.
  std::vector<toml::Value> pending;
  // Caps the number of scalars reparsed per input.
  std::size_t read_back_budget = 64;

  // Each key span must be non-empty and inside the text. Looking the key up again must give the
  // value at the same span.
  auto visit_table = [&](const toml::Table& table) {
    for (const toml::Entry& entry : table) {
      const base::Span key = entry.key_span();
      require(within(key, text) && key.begin < key.end, "key span outside the text or empty");
      require(base::is_valid_utf8(entry.key()), "key is not UTF-8");
      const std::optional<toml::Value> found = table.find(entry.key());
      require(found && found->span() == entry.value().span(),
              "find() misses a key of its own table");
      pending.push_back(entry.value());
    }
  };
  visit_table(document.root());

  while (!pending.empty()) {
    const toml::Value value = pending.back();
    pending.pop_back();
    const base::Span span = value.span();
    require(within(span, text), "value span outside the text");
    // A container may have an empty span; a scalar may not.
    require(span.begin < span.end || !is_scalar(value.kind()), "scalar with an empty span");
    switch (value.kind()) {
      case toml::ValueKind::String:
        require(base::is_valid_utf8(value.as_string()), "string value is not UTF-8");
        break;
      case toml::ValueKind::Array:
      case toml::ValueKind::ArrayOfTables:
        for (const toml::Value& element : value.as_array()) {
          // A plain array may hold any kind, but an array of tables may hold only tables.
          require(
              value.kind() == toml::ValueKind::Array || element.kind() == toml::ValueKind::Table,
              "array of tables holds a non-table");
          pending.push_back(element);
        }
        break;
      case toml::ValueKind::InlineTable:
      case toml::ValueKind::Table:
        visit_table(value.as_table());
        break;
      default:
        check_date_time(value);
        break;
    }
    if (is_scalar(value.kind()) && read_back_budget > 0) {
      --read_back_budget;
      check_reads_back(value, text);
    }
  }
}

// The two documents hold the same keys, values and spans in the same order.
bool same_document(const toml::Document& a, const toml::Document& b) {
  // Values are compared in pairs; a table's entries are yielded by value, so their values
  // are kept here while they wait.
  std::vector<std::pair<toml::Value, toml::Value>> pending;
  // Walks both tables in step after matching their sizes. It compares keys and key spans, and
  // queues the value pairs.
  const auto same_table = [&pending](const toml::Table& x, const toml::Table& y) {
    if (x.size() != y.size()) return false;
    for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
      const toml::Entry e = *i;
      const toml::Entry f = *j;
      if (e.key() != f.key() || e.key_span() != f.key_span()) return false;
      pending.emplace_back(e.value(), f.value());
    }
    return true;
  };
  if (!same_table(a.root(), b.root())) return false;
  while (!pending.empty()) {
    // The pair is copied out before pop_back removes it.
    const auto [x, y] = pending.back();
    pending.pop_back();
    // Kind and span must match before the contents are compared.
    if (x.kind() != y.kind() || x.span() != y.span()) return false;
    if (is_scalar(x.kind())) {
      if (!same_scalar(x, y)) return false;
    } else if (x.kind() == toml::ValueKind::Table || x.kind() == toml::ValueKind::InlineTable) {
      if (!same_table(x.as_table(), y.as_table())) return false;
    } else {
      const toml::Array& xs = x.as_array();
      const toml::Array& ys = y.as_array();
      if (xs.size() != ys.size()) return false;
      for (std::size_t i = 0; i < xs.size(); ++i) pending.emplace_back(xs[i], ys[i]);
    }
  }
  return true;
}

// The reader's shortcut for plain lines reads every text as its general rules do.
void check_against_general_rules(const base::Result<toml::Document, toml::ParseError>& parsed,
                                 std::string_view text) {
  toml::detail::Parser general_parser(text, false);
  // The detail parser is run directly, so the same text is also read by the general rules.
  const auto general = general_parser.parse_document();
  require(parsed.has_value() == general.has_value(), "the shortcut and the general rules disagree");
  if (parsed) {
    require(same_document(*parsed, *general), "the shortcut read another document");
  } else {
    // Failures must agree on both the span and the rendered text.
    require(parsed.error().span() == general.error().span() &&
                base::to_string(parsed.error()) == base::to_string(general.error()),
            "the shortcut reported another error");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  auto parsed = toml::parse(text);
  check_against_general_rules(parsed, text);
  if (parsed) {
    // TOML documents are UTF-8; a reader that accepts other bytes hides broken input.
    require(base::is_valid_utf8(text), "a text that is not UTF-8 parsed");
    check_document(*parsed, text);
    return 0;
  }
  const toml::ParseError& error = parsed.error();
  // Every error must lie inside the text and render to a non-empty, single-ended UTF-8 message.
  require(within(error.span(), text), "error span outside the text");
  const std::string message = fuzz::check_rendering(error);
  require(!message.empty(), "error without a message");
  require(base::is_valid_utf8(message), "error message is not UTF-8");
  require(!message.ends_with('\n'), "error message ends in a line feed");
  // Fuzz inputs are never counted as too large.
  require(error.kind() != toml::ParseError::Kind::TooLarge, "a small text reported as too large");
  // After a byte-order mark, an error must start past the mark, be empty at offset 0, or be an
  // out-of-memory error.
  if (text.starts_with(byte_order_mark)) {
    require(error.span().begin >= byte_order_mark.size() || error.span().end == 0 ||
                error.kind() == toml::ParseError::Kind::OutOfMemory,
            "error points into the byte-order mark");
  }
  return 0;
}
