/*
 * Assembles a parsed Document out of the parser's calls: every table and array lives as a node in
 * one Storage, and the public Table and Array objects inside those nodes are filled in only by
 * finish(). A table node keeps its entries as compact rows that point into the text until the
 * first value that cannot be a row arrives, and from then on as stored entries. Header walks
 * (walk_header, open_table, open_array_table) and dotted-key walks (walk_dotted, declare_key) find
 * or create the tables between the root and a key, and report duplicates or clashes with
 * non-tables. Each table's flags record whether it was implied, opened by a header or made by a
 * dotted key, and that decides who may extend it later. finish() must come last, because it moves
 * the storage out of the Builder.
 */
#include "builder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "char_class.h"
#include "key_index.h"
#include "short_decimal.h"

namespace toml::detail {
namespace {

// Narrows a size or position to the 32-bit width the document uses for offsets and lengths.
std::uint32_t offset(std::size_t n) { return static_cast<std::uint32_t>(n); }

// The resolved texts of `segments`, for an error that outlives the parse.
std::vector<std::string> texts_of(std::span<const KeySegment> segments) {
  std::vector<std::string> texts;
  // The extra slot lets duplicate() append the repeated key without growing the vector again.
  texts.reserve(segments.size() + 1);
  for (const KeySegment& segment : segments) texts.emplace_back(segment.text);
  return texts;
}

// The path is the table's segments followed by the key, so a repeated `c` under [a.b] reports
// {"a", "b", "c"}, with the span of the second `c`.
base::Unexpected<ParseError> duplicate(const KeySegment& key, std::span<const KeySegment> table) {
  std::vector<std::string> path = texts_of(table);
  path.emplace_back(key.text);
  return base::Unexpected(ParseError::duplicate_key(std::move(path), {key.begin, key.end}));
}

base::Unexpected<ParseError> not_a_table(std::span<const KeySegment> key, ValueKind found) {
  // The span is that of the last segment, the one whose existing value is of kind `found`.
  return base::Unexpected(ParseError::dotted_key_extends_non_table(
      texts_of(key), found, {key.back().begin, key.back().end}));
}

// A table or an array is the first member of its node, so one's address is the other's.
static_assert(std::is_standard_layout_v<TableNode> && offsetof(TableNode, table) == 0);
static_assert(std::is_standard_layout_v<ArrayNode> && offsetof(ArrayNode, array) == 0);

// The form in which a row can hold `value`, written as `written`, if there is one.
std::optional<RowForm> row_form(const Value& value, std::string_view written) {
  switch (value.kind()) {
    case ValueKind::Integer: {
      // `sign` is 0 or 1 and is used as the offset of the digits: "-42" gives digits "42", while
      // "+" alone gives no digits and no row.
      const std::size_t sign = !written.empty() && (written[0] == '+' || written[0] == '-');
      const std::string_view digits = written.substr(sign);
      // Hex, octal, binary and underscored forms such as "0x1F" or "1_000" are not runs of digits,
      // so they fall back to a stored entry.
      const bool decimal = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                          [](char c) { return is_digit(c); });
      if (decimal && is_short_decimal(digits)) return RowForm::Decimal;
      return std::nullopt;
    }
    case ValueKind::Boolean:
      return value.as_boolean() ? RowForm::True : RowForm::False;
    case ValueKind::Float:
      // Only infinities written exactly this way get a row form; "1.5" or "nan" keep a stored
      // entry.
      if (written == "inf" || written == "+inf" || written == "-inf") return RowForm::Infinity;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

Builder::Builder(std::string_view text) : text_(text), storage_(std::make_unique<Storage>()) {
  // The root is always the first table node.
  storage_->tables.emplace_back().table.text_ = text_.data();
}

std::unique_ptr<Storage> Builder::finish() {
  for (TableNode& node : storage_->tables) {
    // The key index is needed only while building, so it is released here.
    node.index = {};
    // A null entries_ tells the Table to read its rows instead.
    node.table.rows_ = node.rows.data();
    node.table.entries_ = node.entries.empty() ? nullptr : node.entries.data();
    node.table.size_ = node.size();
  }
  for (ArrayNode& node : storage_->arrays) {
    node.array.values_ = node.values.data();
    node.array.size_ = node.values.size();
  }
  return std::move(storage_);
}

Value Builder::string_value(std::string_view text, base::Span span) {
  // aux_ carries the length and the payload the first byte, which may lie in the text or in the
  // Document's own storage.
  Value v = spanned(ValueKind::String, span);
  v.aux_ = offset(text.size());
  v.payload_.string = text.data();
  return v;
}

Value Builder::boolean_value(bool flag, base::Span span) {
  Value v = spanned(ValueKind::Boolean, span);
  v.payload_.boolean = flag;
  return v;
}

Value Builder::date_time_value(ValueKind kind, const DateTimeFields& fields, base::Span span) {
  Value v = spanned(kind, span);
  // Nanoseconds go into aux_, beside the other fields packed into the payload.
  v.aux_ = fields.time.nanosecond;
  v.payload_.date_time = pack_date_time(fields);
  return v;
}

Value Builder::inline_table_value(std::uint32_t begin) {
  // An inline table starts with an empty span at `begin`.
  return table_value(ValueKind::InlineTable, new_table(0), {begin, begin});
}

Value Builder::array_value(std::uint32_t begin) {
  Value v = spanned(ValueKind::Array, {begin, begin});
  v.payload_.array = &storage_->arrays.emplace_back().array;
  return v;
}

void Builder::append(const Value& array, const Value& element) {
  node_of(*array.payload_.array).values.push_back(element);
}

Table& Builder::new_table(std::uint8_t flags) {
  TableNode& node = storage_->tables.emplace_back();
  node.table.text_ = text_.data();
  node.flags = flags;
  return node.table;
}

Value Builder::table_value(ValueKind kind, Table& table, base::Span span) {
  Value v = spanned(kind, span);
  v.payload_.table = &table;
  return v;
}

std::uint32_t Builder::find(Table& table, const KeySegment& key, KeyProbe& probe) {
  // Returns the entry's position or not_found, and fills `probe` so that a following add_entry can
  // place the key without searching again.
  return find_key(node_of(table), key.text, probe);
}

std::optional<PlainRow> Builder::row_for(const char* text, const KeySegment& key,
                                         const Value& value) {
  const base::Span span = value.span();
  // A row needs a bare key of at most 255 bytes, a value that lies after the key and a value no
  // longer than max_value_size.
  if (key.form != KeyBare || key.end - key.begin > UINT8_MAX || span.begin < key.end ||
      span.end - span.begin > PlainRow::max_value_size) {
    return std::nullopt;
  }
  const std::optional<RowForm> form =
      row_form(value, {text + span.begin, static_cast<std::size_t>(span.end - span.begin)});
  if (!form) return std::nullopt;
  const PlainRow row(key.begin, static_cast<std::uint8_t>(key.end - key.begin), *form,
                     static_cast<std::uint32_t>(span.end - span.begin));
  // Reading the row back must give exactly the value's span; any other case keeps a stored entry.
  if (Table::row_value(text, row).span() != span) return std::nullopt;
  return row;
}

// Returns a copy, so changing it changes nothing in the table; stored_value gives a reference that
// can be changed.
Value Builder::value_at(const TableNode& node, std::uint32_t position) {
  if (!node.entries.empty()) return node.entries[position].value;
  return Table::row_value(node.table.text_, node.rows[position]);
}

// Valid only once the node has stored entries; a value of kind Table never fits a row, so a
// position that holds one always has them.
Value& Builder::stored_value(TableNode& node, std::uint32_t position) {
  return node.entries[position].value;
}

void Builder::add_entry(Table& table, const KeySegment& key, const KeyProbe& probe,
                        const Value& value) {
  TableNode& node = node_of(table);
  // While the node still holds rows, a plain value just adds one more row.
  if (node.entries.empty()) {
    if (const std::optional<PlainRow> row = row_for(node.table.text_, key, value)) {
      node.rows.push_back(*row);
      index_added(node, probe);
      return;
    }
    // The first entry that is not plain: the rows become stored entries.
    for (const PlainRow& row : node.rows) {
      // Each row turns into an entry in the same order, so positions and the index stay valid.
      node.entries.push_back({node.table.text_ + row.key_begin(), row.key_size, row.key_begin(),
                              Table::row_value(node.table.text_, row)});
    }
    // Releases the rows: from here on the node only ever appends stored entries.
    node.rows = {};
  }
  node.entries.push_back({key.text.data(), offset(key.text.size()), key.begin, value});
  index_added(node, probe);
}

void Builder::add_row(Table& table, const KeySegment& key, const KeyProbe& probe,
                      const PlainRow& row) {
  TableNode& node = node_of(table);
  if (node.entries.empty()) {
    node.rows.push_back(row);
  } else {
    node.entries.push_back({key.text.data(), offset(key.text.size()), key.begin,
                            Table::row_value(node.table.text_, row)});
  }
  index_added(node, probe);
}

void Builder::index_added(TableNode& node, const KeyProbe& probe) {
  // A table gets indexed once it reaches min_indexed_entries entries; after that every new entry
  // is added to the index.
  if (!node.index.empty() || node.size() >= min_indexed_entries) index_last_entry(node, probe);
}

base::Result<Builder::DeclaredKey, ParseError> Builder::declare_key(
    Table& table, std::span<const KeySegment> path, std::size_t first) {
  const KeySegment& key = path.back();
  Table* target = &table;
  // With more than one segment from `first` on, the segments before the last are walked or
  // created: for a.b.c = 1 the key `c` goes into table b.
  if (path.size() - first > 1) {
    auto walked = walk_dotted(table, path.first(path.size() - 1), first, key.end);
    if (!walked) return base::Unexpected(std::move(walked).error());
    target = *walked;
  }
  DeclaredKey declared{target, key, {}};
  // The probe is kept in the result so that define() adds the key where this lookup ended.
  if (find(*target, key, declared.probe) != not_found) {
    return duplicate(key, path.first(path.size() - 1));
  }
  return declared;
}

base::Result<void, ParseError> Builder::add_plain_entries(Table& table,
                                                          std::span<const KeySegment> table_path,
                                                          std::span<const PlainEntry> entries) {
  const TableNode& node = node_of(table);
  for (const PlainEntry& entry : entries) {
    KeyProbe probe;
    // Uses the hash the caller computed earlier with this table's seed, rather than hashing the
    // key again.
    if (find_hashed_key(node, entry.key.text, entry.hash, probe) != not_found) {
      return duplicate(entry.key, table_path);
    }
    add_row(table, entry.key, probe, entry.row);
  }
  return {};
}

std::uint64_t Builder::prefetch_key(const Table& table, std::string_view key) {
  const TableNode& node = node_of(table);
  // The hash is seeded per table, so it is only good for lookups in this same table.
  const std::uint64_t hash = base::hash_bytes(key, table_seed(node));
  prefetch_slot(node.index, hash);
  return hash;
}

void Builder::define(const DeclaredKey& key, const Value& value) {
  add_entry(*key.table, key.key, key.probe, value);
}

base::Result<Builder::HeaderKey, ParseError> Builder::walk_header(std::span<const KeySegment> key,
                                                                  base::Span header) {
  Table* table = &root();
  // Every segment but the last is walked: a missing one becomes an implied table carrying this
  // header's span, and an array of tables is entered through its last element, the table of the
  // latest [[header]].
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    KeyProbe probe;
    const std::uint32_t position = find(*table, key[i], probe);
    if (position == not_found) {
      Table& implied = new_table(TableImplied);
      add_entry(*table, key[i], probe, table_value(ValueKind::Table, implied, header));
      table = &implied;
      continue;
    }
    const Value value = value_at(node_of(*table), position);
    if (value.kind_ == ValueKind::Table) {
      table = value.payload_.table;
    } else if (value.kind_ == ValueKind::ArrayOfTables) {
      table = node_of(*value.payload_.array).values.back().payload_.table;
    } else {
      // The error names the key up to the segment that is not a table.
      return not_a_table(key.first(i + 1), value.kind_);
    }
  }
  HeaderKey last{table, 0, {}};
  // The last segment is only looked up; open_table and open_array_table decide what its presence
  // means.
  last.position = find(*table, key.back(), last.probe);
  return last;
}

base::Result<Table*, ParseError> Builder::open_table(std::span<const KeySegment> key,
                                                     base::Span header) {
  auto found = walk_header(key, header);
  if (!found) return base::Unexpected(std::move(found).error());
  const auto& [parent, position, probe] = *found;
  const KeySegment& last = key.back();
  if (position == not_found) {
    Table& table = new_table(TableByHeader);
    add_entry(*parent, last, probe, table_value(ValueKind::Table, table, header));
    return &table;
  }
  TableNode& parent_node = node_of(*parent);
  // Only an implied table may be opened by a header. [a.b] then [a] turns `a` into a header table
  // and gives it the span of [a]. A second [a], or a table made by a dotted key, counts as a
  // duplicate.
  if (value_at(parent_node, position).kind_ == ValueKind::Table &&
      node_of(*value_at(parent_node, position).payload_.table).flags == TableImplied) {
    Value& value = stored_value(parent_node, position);
    node_of(*value.payload_.table).flags = TableByHeader;
    value.begin_ = offset(header.begin);
    value.end_ = offset(header.end);
    return value.payload_.table;
  }
  return duplicate(last, key.first(key.size() - 1));
}

base::Result<Table*, ParseError> Builder::open_array_table(std::span<const KeySegment> key,
                                                           base::Span header) {
  auto found = walk_header(key, header);
  if (!found) return base::Unexpected(std::move(found).error());
  const auto& [parent, position, probe] = *found;
  const KeySegment& last = key.back();
  // An existing key of any other kind, including a plain table, is a duplicate.
  if (position != not_found &&
      value_at(node_of(*parent), position).kind_ != ValueKind::ArrayOfTables) {
    return duplicate(last, key.first(key.size() - 1));
  }
  Table& table = new_table(TableByHeader);
  const Value element = table_value(ValueKind::Table, table, header);
  if (position == not_found) {
    // The first [[x]] makes the array and gives it this header's span; later headers leave that
    // span as it is.
    Value array = array_value(offset(header.begin));
    array.kind_ = ValueKind::ArrayOfTables;
    array.end_ = offset(header.end);
    append(array, element);
    add_entry(*parent, last, probe, array);
    return &table;
  }
  // A later [[x]] appends a new table to the existing array.
  append(value_at(node_of(*parent), position), element);
  return &table;
}

base::Result<Table*, ParseError> Builder::walk_dotted(Table& table,
                                                      std::span<const KeySegment> path,
                                                      std::size_t first, std::uint32_t key_end) {
  Table* current = &table;
  for (std::size_t i = first; i < path.size(); ++i) {
    const KeySegment& segment = path[i];
    KeyProbe probe;
    const std::uint32_t position = find(*current, segment, probe);
    if (position == not_found) {
      Table& created = new_table(TableByDotted);
      add_entry(*current, segment, probe,
                table_value(ValueKind::Table, created, {segment.begin, key_end}));
      current = &created;
      continue;
    }
    const Value value = value_at(node_of(*current), position);
    if (value.kind_ == ValueKind::Table) {
      // Dotted keys may only add to tables that dotted keys made (TOML 1.0: "using dotted
      // keys to redefine tables already defined in [table] form is not allowed").
      if (node_of(*value.payload_.table).flags != TableByDotted) {
        // The reported path ends at the segment that names the table that may not be extended.
        return duplicate(segment, path.first(i));
      }
      current = value.payload_.table;
      continue;
    }
    // The reported key runs from the first dotted segment to the one whose value is not a table.
    return not_a_table(path.subspan(first, i + 1 - first), value.kind_);
  }
  return current;
}

}  // namespace toml::detail
