/*
 * Implements reading a parsed document. The typed accessors of Value abort on a kind mismatch, and
 * kind_name gives the text for each ValueKind. Table reads its entries from one of two stores.
 * When entries_ is null they are compact plain rows, and each access re-reads the value from the
 * source text through row_value. Otherwise they are stored entries that carry their own Value and
 * key pointer. Table::find scans whichever store is in use, and Document owns the Storage whose
 * first table is the root.
 */
#include "toml/document.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "char_class.h"
#include "date_time_bits.h"
#include "short_decimal.h"
#include "storage.h"

namespace toml {

// Value's size is fixed at 24 bytes, so any change to its fields that grows it fails to compile
// here.
static_assert(sizeof(Value) == 24);

namespace {

// Asking a value for another kind is a bug in the caller, never an input failure.
void require(bool condition) {
  // Aborts instead of returning an error, so a mismatched accessor stops the program at the faulty
  // call.
  if (!condition) std::abort();
}

// Offset and local date-times carry both a date and a time; a local date has only the date and a
// local time only the time.
bool has_date(ValueKind k) {
  return k == ValueKind::OffsetDateTime || k == ValueKind::LocalDateTime ||
         k == ValueKind::LocalDate;
}

bool has_time(ValueKind k) {
  return k == ValueKind::OffsetDateTime || k == ValueKind::LocalDateTime ||
         k == ValueKind::LocalTime;
}

}  // namespace

std::string_view kind_name(ValueKind kind) {
  switch (kind) {
    case ValueKind::String:
      return "string";
    case ValueKind::Integer:
      return "integer";
    case ValueKind::Float:
      return "float";
    case ValueKind::Boolean:
      return "boolean";
    case ValueKind::OffsetDateTime:
      return "offset date-time";
    case ValueKind::LocalDateTime:
      return "local date-time";
    case ValueKind::LocalDate:
      return "local date";
    case ValueKind::LocalTime:
      return "local time";
    case ValueKind::Array:
      return "array";
    case ValueKind::InlineTable:
      return "inline table";
    case ValueKind::Table:
      return "table";
    case ValueKind::ArrayOfTables:
      return "array of tables";
  }
  // Reached only for a value outside the enumerators.
  return "value";
}

std::string_view Value::as_string() const {
  require(kind_ == ValueKind::String);
  // A string keeps its pointer in the payload and its length in aux_.
  return {payload_.string, aux_};
}

std::int64_t Value::as_integer() const {
  require(kind_ == ValueKind::Integer);
  return payload_.integer;
}

double Value::as_float() const {
  require(kind_ == ValueKind::Float);
  return payload_.floating;
}

bool Value::as_boolean() const {
  require(kind_ == ValueKind::Boolean);
  return payload_.boolean;
}

Date Value::as_date() const {
  require(has_date(kind_));
  return detail::unpack_date(payload_.date_time);
}

Time Value::as_time() const {
  require(has_time(kind_));
  // The packed bits hold hour, minute and second; the nanosecond comes from aux_.
  return detail::unpack_time(payload_.date_time, aux_);
}

int Value::as_offset_minutes() const {
  require(kind_ == ValueKind::OffsetDateTime);
  return detail::unpack_offset(payload_.date_time);
}

const Table& Value::as_table() const {
  require(kind_ == ValueKind::Table || kind_ == ValueKind::InlineTable);
  return *payload_.table;
}

const Array& Value::as_array() const {
  require(kind_ == ValueKind::Array || kind_ == ValueKind::ArrayOfTables);
  return *payload_.array;
}

// Rebuilds a plain row's value by skipping blanks, the `=` and blanks again. For `port = 8080`
// with key_end 4 and value_size 4, the value spans [7, 11) and is read by short_decimal_value.
Value Table::row_value(const char* text, const detail::PlainRow& row) {
  // The text holds `=` and the value after the key, so both scans end inside it.
  const char* at = text + row.key_end();
  while (detail::is_blank(*at)) ++at;
  ++at;  // the `=`
  while (detail::is_blank(*at)) ++at;
  const std::string_view written(at, row.value_size());
  Value value;
  value.begin_ = static_cast<std::uint32_t>(at - text);
  value.end_ = value.begin_ + row.value_size();
  switch (row.form()) {
    case detail::RowForm::Decimal:
      value.kind_ = ValueKind::Integer;
      value.payload_.integer = detail::short_decimal_value(written);
      break;
    case detail::RowForm::True:
    case detail::RowForm::False:
      value.kind_ = ValueKind::Boolean;
      value.payload_.boolean = row.form() == detail::RowForm::True;
      break;
    case detail::RowForm::Infinity:
      value.kind_ = ValueKind::Float;
      // The sign is taken from the value's first byte: `-inf` gives negative infinity, while
      // `+inf` and `inf` give positive.
      value.payload_.floating = *at == '-' ? -std::numeric_limits<double>::infinity()
                                           : std::numeric_limits<double>::infinity();
      break;
  }
  return value;
}

Entry Table::entry(std::uint32_t position) const {
  Entry entry;
  if (entries_ == nullptr) {
    const detail::PlainRow& row = rows_[position];
    entry.key_ = {text_ + row.key_begin(), row.key_size};
    entry.key_span_ = {row.key_begin(), row.key_end()};
    entry.value_ = row_value(text_, row);
    return entry;
  }
  // A stored entry's key may point into the text or elsewhere, and the comparisons below recover
  // how many bytes it took as written.
  const detail::StoredEntry& stored = entries_[position];
  const char* written = text_ + stored.key_begin;
  std::uint32_t written_size = stored.key_size;
  // Quoted with no escapes: for `"a b" = 1` at offset 0, key points one past the quote with
  // key_size 3, so the span is [0, 5).
  if (stored.key == written + 1) {
    written_size += 2;  // the quotes
  } else if (stored.key != written) {
    // The key text lives outside the source, and its written length is kept in the four bytes just
    // before it.
    std::memcpy(&written_size, stored.key - sizeof written_size, sizeof written_size);
  }
  entry.key_ = {stored.key, stored.key_size};
  entry.key_span_ = {stored.key_begin, std::size_t{stored.key_begin} + written_size};
  entry.value_ = stored.value;
  return entry;
}

std::optional<Value> Table::find(std::string_view key) const {
  // A linear scan in entry order: the cost grows with the table's size, and the first entry whose
  // key matches is returned.
  for (const Entry entry : *this) {
    if (entry.key() == key) return entry.value();
  }
  return std::nullopt;
}

const Value& Array::operator[](std::size_t i) const {
  // Out-of-range indexes abort, just as mismatched accessors do.
  require(i < size_);
  return values_[i];
}

Document::Document(std::unique_ptr<detail::Storage> storage) : storage_(std::move(storage)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

const Table& Document::root() const { return storage_->tables.front().table; }

}  // namespace toml
