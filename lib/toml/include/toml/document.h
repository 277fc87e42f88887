// The TOML document model: tables, arrays and values, each with its byte range in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "base/span.h"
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
namespace detail {
class Builder;
struct Storage;
struct PlainRow;
struct StoredEntry;
struct TableNode;
}  // namespace detail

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
  friend class Table;
  friend class detail::Builder;

  ValueKind kind_ = ValueKind::Boolean;
  std::uint32_t aux_ = 0;  // a string's length, or a time's nanoseconds
  std::uint32_t begin_ = 0;
  std::uint32_t end_ = 0;
  union Payload {
    std::int64_t integer;
    double floating;
    bool boolean;
    const char* string;
    std::uint64_t date_time;  // the fields of a date-time, packed by the builder
    Table* table;
    Array* array;
  } payload_{};
};

// One key of a table and its value, as a table's iteration yields it.
class Entry {
 public:
  // The key as TOML reads it: quotes removed, escapes resolved. Borrows from the text or
  // from the Document.
  std::string_view key() const { return key_; }
  // The bytes of the key as written where it first appears; for a dotted key, of this
  // entry's own segment (so [a.b] then [a] gives `a` the span inside [a.b]).
  base::Span key_span() const { return key_span_; }
  const Value& value() const { return value_; }

 private:
  friend class Table;

  std::string_view key_;
  base::Span key_span_;
  Value value_;
};

// A table: its entries in the order their keys first appear in the text.
class Table {
 public:
  // Yields each entry by value; the keys and values it refers to live as long as the
  // Document.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Entry;

    Iterator() = default;
    Entry operator*() const { return table_->entry(position_); }
    Iterator& operator++() {
      ++position_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++position_;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    friend class Table;
    Iterator(const Table* table, std::uint32_t position) : table_(table), position_(position) {}

    const Table* table_ = nullptr;
    std::uint32_t position_ = 0;
  };

  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }
  // The value under `key` (compared after escapes are resolved), if there is one. A scan
  // of the entries: readers walk tables; a caller with many lookups in a large table
  // builds its own map.
  std::optional<Value> find(std::string_view key) const;

 private:
  friend class detail::Builder;
  friend struct detail::TableNode;

  Entry entry(std::uint32_t position) const;
  // The one reading of a plain row's value from `text`, for the entries read and for the
  // builder.
  static Value row_value(const char* text, const detail::PlainRow& row);

  // Set once the document is complete. A table whose entries are all small scalars under
  // bare keys keeps them as rows that refer to the text; any other keeps stored entries.
  const char* text_ = nullptr;
  const detail::PlainRow* rows_ = nullptr;
  const detail::StoredEntry* entries_ = nullptr;
  std::uint32_t size_ = 0;
};

// An array; the elements of an array of tables are values of kind Table.
class Array {
 public:
  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Value& operator[](std::size_t i) const;
  const Value* begin() const { return values_; }
  const Value* end() const { return values_ + size_; }

 private:
  friend class detail::Builder;

  // Set once the document is complete.
  const Value* values_ = nullptr;
  std::uint32_t size_ = 0;
};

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
