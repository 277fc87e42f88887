// Builder: grows a Document and enforces TOML's rules on defining tables and keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "base/span.h"
#include "date_time_bits.h"
#include "key_index.h"
#include "key_segment.h"
#include "storage.h"
#include "toml/document.h"
#include "toml/parse.h"

namespace toml::detail {

class Builder {
 public:
  // The document borrows `text`, which its plain rows refer to.
  explicit Builder(std::string_view text);

  Table& root() { return storage_->tables.front().table; }
  Arena& arena() { return storage_->arena; }
  // Hands the finished document over, its tables and arrays pointed at their contents,
  // without the key indexes: they served the duplicate checks, and dropping them keeps a
  // large table to its entries alone (8 MiB less for 10^6 keys).
  std::unique_ptr<Storage> finish();

  static Value string_value(std::string_view text, base::Span span);
  static Value integer_value(std::int64_t number, base::Span span) {
    Value v = spanned(ValueKind::Integer, span);
    v.payload_.integer = number;
    return v;
  }
  static Value float_value(double number, base::Span span) {
    Value v = spanned(ValueKind::Float, span);
    v.payload_.floating = number;
    return v;
  }
  static Value boolean_value(bool flag, base::Span span);
  static Value date_time_value(ValueKind kind, const DateTimeFields& fields, base::Span span);
  // An empty inline table or array; its span is completed with set_end.
  Value inline_table_value(std::uint32_t begin);
  Value array_value(std::uint32_t begin);
  static void set_end(Value& value, std::uint32_t end) { value.end_ = end; }
  static Table& table_of(const Value& value) { return *value.payload_.table; }
  static void append(const Value& array, const Value& element);
  // The node of a table or an array: its contents and parse-time state.
  static TableNode& node_of(Table& table) { return *reinterpret_cast<TableNode*>(&table); }
  static const TableNode& node_of(const Table& table) {
    return *reinterpret_cast<const TableNode*>(&table);
  }
  static ArrayNode& node_of(Array& array) { return *reinterpret_cast<ArrayNode*>(&array); }

  // Opens the table of a [header]: `key` is its full path.
  base::Result<Table*, ParseError> open_table(std::span<const KeySegment> key, base::Span header);
  // Adds a table to the array of tables of a [[header]].
  base::Result<Table*, ParseError> open_array_table(std::span<const KeySegment> key,
                                                    base::Span header);

  // A key of a key-value pair that is known to be new in its table, waiting for its value.
  struct DeclaredKey {
    Table* table;
    KeySegment key;
    KeyProbe probe;
  };

  // The one check against a key given twice. `path[first, end)` is the key as read,
  // `path[0, first)` names `table` in messages. Walks the segments but the last from
  // `table`, creating the tables of a dotted key as needed, and fails when the table so
  // reached already has the last segment. Nothing may be added to that table until the
  // key is defined.
  base::Result<DeclaredKey, ParseError> declare_key(Table& table, std::span<const KeySegment> path,
                                                    std::size_t first);
  // A key of one segment, its row, and the hash prefetch_key gave for it.
  struct PlainEntry {
    KeySegment key;
    PlainRow row;
    std::uint64_t hash = 0;
  };
  // Declares and defines each of `entries` in `table` (named by `table_path`) in turn, as
  // declare_key and define would; fails at the first key that the table already has.
  static base::Result<void, ParseError> add_plain_entries(Table& table,
                                                          std::span<const KeySegment> table_path,
                                                          std::span<const PlainEntry> entries);
  // The hash under which `key` is looked up in `table`; starts loading its index slot, so
  // that a caller that reads a few keys ahead finds their slots in the cache.
  static std::uint64_t prefetch_key(const Table& table, std::string_view key);
  static void define(const DeclaredKey& key, const Value& value);

 private:
  // A value of `kind` over `span`, its payload still to be set.
  static Value spanned(ValueKind kind, base::Span span) {
    Value v;
    v.kind_ = kind;
    v.aux_ = 0;
    v.begin_ = static_cast<std::uint32_t>(span.begin);
    v.end_ = static_cast<std::uint32_t>(span.end);
    return v;
  }
  Table& new_table(std::uint8_t flags);
  Value table_value(ValueKind kind, Table& table, base::Span span);
  // The position of `key` in `table`, or not_found; fills `probe` for a later add_entry.
  static std::uint32_t find(Table& table, const KeySegment& key, KeyProbe& probe);
  // The value at a position of `node`. Only a stored entry can hold a table, an array or
  // anything else that the builder changes later: stored_value is for those.
  static Value value_at(const TableNode& node, std::uint32_t position);
  static Value& stored_value(TableNode& node, std::uint32_t position);
  // The row that holds `key` and `value` in a table of `text`, when a row can: a bare key,
  // a value of a row form, and the row read back gives that value at its place.
  static std::optional<PlainRow> row_for(const char* text, const KeySegment& key,
                                         const Value& value);
  static void add_entry(Table& table, const KeySegment& key, const KeyProbe& probe,
                        const Value& value);
  // add_entry for the value that `row` reads back.
  static void add_row(Table& table, const KeySegment& key, const KeyProbe& probe,
                      const PlainRow& row);
  // Indexes the entry just added, once the table is large enough to have an index.
  static void index_added(TableNode& node, const KeyProbe& probe);
  // Walks the segments of a dotted key but its last (path[first, end)), from `table`;
  // `key_end` is where the whole key ends. Returns the table that receives the last one.
  base::Result<Table*, ParseError> walk_dotted(Table& table, std::span<const KeySegment> path,
                                               std::size_t first, std::uint32_t key_end);
  // Where the last segment of a header stands: the table that holds it and its position
  // there, or not_found with the probe for adding it.
  struct HeaderKey {
    Table* parent;
    std::uint32_t position;
    KeyProbe probe;
  };
  // Walks a header's segments but its last, creating the tables they imply, and looks the
  // last one up in the table reached.
  base::Result<HeaderKey, ParseError> walk_header(std::span<const KeySegment> key,
                                                  base::Span header);

  std::string_view text_;
  std::unique_ptr<Storage> storage_;
};

}  // namespace toml::detail
