#include "toml/document.h"

#include <cstdlib>
#include <cstring>

#include "date_time_bits.h"
#include "key_index.h"
#include "storage.h"

namespace toml {

// A `name = integer` entry costs its Entry, plus about 8 bytes of index while it is
// parsed: the budget for documents with a million keys depends on it.
static_assert(sizeof(Entry) == 40);
static_assert(sizeof(Value) == 24);

namespace {

// Asking a value for another kind is a bug in the caller, never an input failure.
void require(bool condition) {
  if (!condition) std::abort();
}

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
  return "value";
}

std::string_view Value::as_string() const {
  require(kind_ == ValueKind::String);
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

base::Span Entry::key_span() const {
  std::uint32_t written = key_size_;
  switch (value_.key_form_) {
    case 0:  // bare
      break;
    case 1:  // quoted, borrowed from the text between the quotes
      written = key_size_ + 2;
      break;
    default:  // resolved into the arena, which keeps the written length just before it
      std::memcpy(&written, key_ - sizeof written, sizeof written);
      break;
  }
  return {key_begin_, std::size_t{key_begin_} + written};
}

const Value* Table::find(std::string_view key) const {
  detail::KeyProbe probe;
  const std::uint32_t pos =
      detail::find_key(entries_, index_, key, detail::table_seed(*this), probe);
  return pos == detail::not_found ? nullptr : &entries_[pos].value();
}

const Value& Array::operator[](std::size_t i) const {
  require(i < values_.size());
  return values_[static_cast<std::uint32_t>(i)];
}

Document::Document(std::unique_ptr<detail::Storage> storage) : storage_(std::move(storage)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

const Table& Document::root() const { return storage_->tables.front(); }

}  // namespace toml
