// The TOML document model: tables, arrays and values, each with its byte range in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/span.h"
#include "toml/pod_vector.h"
#include "toml/value_kind.h"

namespace toml {

// The date part of a date-time value (year 0 to 9999).
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

// The time part of a date-time value; digits past nanoseconds are dropped.
struct Time {
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::uint32_t nanosecond = 0;
  friend bool operator==(const Time&, const Time&) = default;
};

class Table;
class Array;
class Entry;
namespace detail {
class Builder;
}

// One value of the document. The as_* accessors on a value of another kind are a
// caller bug and abort.
class Value {
 public:
  ValueKind kind() const { return kind_; }
  // The bytes the value occupies in the text. A table made by a [header] has the range
  // of its header; a table only implied by a longer header has that header's range until
  // its own header appears; an array of tables has the range of its first [[header]]; a
  // table made by a dotted key a.b.c has the range of the key from its own segment on.
  base::Span span() const { return {begin_, end_}; }

  // Kind String; escapes resolved. Borrows from the text or from the Document.
  std::string_view as_string() const;
  std::int64_t as_integer() const;
  double as_float() const;
  bool as_boolean() const;
  // Kinds OffsetDateTime, LocalDateTime and LocalDate.
  Date as_date() const;
  // Kinds OffsetDateTime, LocalDateTime and LocalTime.
  Time as_time() const;
  // Kind OffsetDateTime: minutes east of UTC ("Z" gives 0).
  int as_offset_minutes() const;
  // Kinds Table and InlineTable.
  const Table& as_table() const;
  // Kinds Array and ArrayOfTables (whose elements are tables).
  const Array& as_array() const;

 private:
  friend class Entry;
  friend class detail::Builder;

  ValueKind kind_ = ValueKind::Boolean;
  std::uint8_t key_form_ = 0;  // how Entry derives its key span; see Entry
  std::uint16_t reserved_ = 0;
  std::uint32_t aux_ = 0;  // string length or nanoseconds
  std::uint32_t begin_ = 0;
  std::uint32_t end_ = 0;
  union Payload {
    std::int64_t integer;
    double floating;
    bool boolean;
    const char* string;
    std::uint64_t date_time;  // packed fields; see value.cpp
    Table* table;
    Array* array;
  } payload_{};
};

// One key of a table and its value.
class Entry {
 public:
  // The key as TOML reads it: quotes removed, escapes resolved.
  std::string_view key() const { return {key_, key_size_}; }
  // The bytes of the key as written where it first appears; for a dotted key, of this
  // entry's own segment (so [a.b] then [a] gives `a` the span inside [a.b]).
  base::Span key_span() const;
  const Value& value() const { return value_; }

 private:
  friend class detail::Builder;

  const char* key_ = nullptr;
  std::uint32_t key_size_ = 0;
  std::uint32_t key_begin_ = 0;
  Value value_;
};

// A table: its entries in the order their keys first appear in the text.
class Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Entry* begin() const { return entries_.begin(); }
  const Entry* end() const { return entries_.end(); }
  // The value under `key` (compared after escapes are resolved), nullptr when absent.
  // A scan of the entries: the document keeps no hash index once it is parsed, since
  // readers walk tables; a caller with many lookups in a large table builds its own map.
  const Value* find(std::string_view key) const;

 private:
  friend class detail::Builder;

  detail::PodVector<Entry> entries_;
  // Open addressing over entry positions plus one (0 marks a free slot); built only
  // once the table outgrows a linear scan, and only while the document is parsed.
  detail::PodVector<std::uint32_t> index_;
  std::uint8_t flags_ = 0;  // how the table came to be; see builder.h
};

// An array; the elements of an array of tables are values of kind Table.
class Array {
 public:
  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

  std::size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  const Value& operator[](std::size_t i) const;
  const Value* begin() const { return values_.begin(); }
  const Value* end() const { return values_.end(); }

 private:
  friend class detail::Builder;

  detail::PodVector<Value> values_;
};

namespace detail {
struct Storage;
}

// A parsed document. It borrows the text it was parsed from: the caller keeps that text
// alive, unchanged, while the Document lives. Keys and strings that needed escapes
// resolved are owned by the Document.
class Document {
 public:
  // Made by toml::parse.
  explicit Document(std::unique_ptr<detail::Storage> storage);
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  const Table& root() const;

 private:
  std::unique_ptr<detail::Storage> storage_;
};

}  // namespace toml
