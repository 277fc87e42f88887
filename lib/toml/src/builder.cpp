#include "builder.h"

#include <string>
#include <utility>
#include <vector>

#include "key_index.h"

namespace toml::detail {
namespace {

std::uint32_t offset(std::size_t n) { return static_cast<std::uint32_t>(n); }

// The resolved texts of `segments`, for an error that outlives the parse.
std::vector<std::string> texts_of(std::span<const KeySegment> segments) {
  std::vector<std::string> texts;
  texts.reserve(segments.size() + 1);
  for (const KeySegment& segment : segments) texts.emplace_back(segment.text);
  return texts;
}

base::Unexpected<ParseError> duplicate(const KeySegment& key, std::span<const KeySegment> table) {
  std::vector<std::string> path = texts_of(table);
  path.emplace_back(key.text);
  return base::Unexpected(ParseError::duplicate_key(std::move(path), {key.begin, key.end}));
}

base::Unexpected<ParseError> not_a_table(std::span<const KeySegment> key, ValueKind found) {
  return base::Unexpected(ParseError::dotted_key_extends_non_table(
      texts_of(key), found, {key.back().begin, key.back().end}));
}

}  // namespace

Builder::Builder() : storage_(std::make_unique<Storage>()) { storage_->tables.emplace_back(); }

std::unique_ptr<Storage> Builder::finish() {
  for (Table& table : storage_->tables) table.index_ = {};
  return std::move(storage_);
}

Value Builder::spanned(ValueKind kind, base::Span span) {
  Value v;
  v.kind_ = kind;
  v.begin_ = offset(span.begin);
  v.end_ = offset(span.end);
  return v;
}

Value Builder::string_value(std::string_view text, base::Span span) {
  Value v = spanned(ValueKind::String, span);
  v.aux_ = offset(text.size());
  v.payload_.string = text.data();
  return v;
}

Value Builder::integer_value(std::int64_t number, base::Span span) {
  Value v = spanned(ValueKind::Integer, span);
  v.payload_.integer = number;
  return v;
}

Value Builder::float_value(double number, base::Span span) {
  Value v = spanned(ValueKind::Float, span);
  v.payload_.floating = number;
  return v;
}

Value Builder::boolean_value(bool flag, base::Span span) {
  Value v = spanned(ValueKind::Boolean, span);
  v.payload_.boolean = flag;
  return v;
}

Value Builder::date_time_value(ValueKind kind, const DateTimeFields& fields, base::Span span) {
  Value v = spanned(kind, span);
  v.aux_ = fields.time.nanosecond;
  v.payload_.date_time = pack_date_time(fields);
  return v;
}

Value Builder::inline_table_value(std::uint32_t begin) {
  return table_value(ValueKind::InlineTable, new_table(0), {begin, begin});
}

Value Builder::array_value(std::uint32_t begin) {
  Value v = spanned(ValueKind::Array, {begin, begin});
  v.payload_.array = &storage_->arrays.emplace_back();
  return v;
}

void Builder::append(const Value& array, const Value& element) {
  array.payload_.array->values_.push_back(element);
}

Table& Builder::new_table(std::uint8_t flags) {
  Table& table = storage_->tables.emplace_back();
  table.flags_ = flags;
  return table;
}

Value Builder::table_value(ValueKind kind, Table& table, base::Span span) {
  Value v = spanned(kind, span);
  v.payload_.table = &table;
  return v;
}

Entry* Builder::find(Table& table, const KeySegment& key, KeyProbe& probe) {
  const std::uint32_t pos =
      find_key(table.entries_, table.index_, key.text, table_seed(table), probe);
  return pos == not_found ? nullptr : &table.entries_[pos];
}

void Builder::add_entry(Table& table, const KeySegment& key, const KeyProbe& probe,
                        const Value& value) {
  Entry entry;
  entry.key_ = key.text.data();
  entry.key_size_ = offset(key.text.size());
  entry.key_begin_ = key.begin;
  entry.value_ = value;
  entry.value_.key_form_ = key.form;
  table.entries_.push_back(entry);
  if (!table.index_.empty() || table.entries_.size() >= min_indexed_entries) {
    index_last_entry(table.entries_, table.index_, probe, table_seed(table));
  }
}

base::Result<Builder::DeclaredKey, ParseError> Builder::declare_key(
    Table& table, std::span<const KeySegment> path, std::size_t first) {
  const KeySegment& key = path.back();
  Table* target = &table;
  if (path.size() - first > 1) {
    auto walked = walk_dotted(table, path.first(path.size() - 1), first, key.end);
    if (!walked) return base::Unexpected(std::move(walked).error());
    target = *walked;
  }
  DeclaredKey declared{target, key, {}};
  if (find(*target, key, declared.probe) != nullptr) {
    return duplicate(key, path.first(path.size() - 1));
  }
  return declared;
}

base::Result<Builder::DeclaredKey, ParseError> Builder::declare_key(
    Table& table, std::span<const KeySegment> table_path, const KeySegment& key,
    std::uint64_t hash) {
  DeclaredKey declared{&table, key, {}};
  if (find_hashed_key(table.entries_, table.index_, key.text, hash, declared.probe) != not_found) {
    return duplicate(key, table_path);
  }
  return declared;
}

std::uint64_t Builder::prefetch_key(const Table& table, std::string_view key) {
  const std::uint64_t hash = hash_key(key, table_seed(table));
  prefetch_slot(table.index_, hash);
  return hash;
}

void Builder::define(const DeclaredKey& key, const Value& value) {
  add_entry(*key.table, key.key, key.probe, value);
}

base::Result<Table*, ParseError> Builder::walk_header(std::span<const KeySegment> key,
                                                      base::Span header) {
  Table* table = &root();
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    KeyProbe probe;
    Entry* entry = find(*table, key[i], probe);
    if (entry == nullptr) {
      Table& implied = new_table(TableImplied);
      add_entry(*table, key[i], probe, table_value(ValueKind::Table, implied, header));
      table = &implied;
      continue;
    }
    Value& value = entry->value_;
    if (value.kind_ == ValueKind::Table) {
      table = value.payload_.table;
    } else if (value.kind_ == ValueKind::ArrayOfTables) {
      table = value.payload_.array->values_.back().payload_.table;
    } else {
      return not_a_table(key.first(i + 1), value.kind_);
    }
  }
  return table;
}

base::Result<Table*, ParseError> Builder::open_table(std::span<const KeySegment> key,
                                                     base::Span header) {
  auto parent = walk_header(key, header);
  if (!parent) return base::Unexpected(std::move(parent).error());
  const KeySegment& last = key.back();
  KeyProbe probe;
  Entry* entry = find(**parent, last, probe);
  if (entry == nullptr) {
    Table& table = new_table(TableByHeader);
    add_entry(**parent, last, probe, table_value(ValueKind::Table, table, header));
    return &table;
  }
  Value& value = entry->value_;
  if (value.kind_ == ValueKind::Table && value.payload_.table->flags_ == TableImplied) {
    value.payload_.table->flags_ = TableByHeader;
    value.begin_ = offset(header.begin);
    value.end_ = offset(header.end);
    return value.payload_.table;
  }
  return duplicate(last, key.first(key.size() - 1));
}

base::Result<Table*, ParseError> Builder::open_array_table(std::span<const KeySegment> key,
                                                           base::Span header) {
  auto parent = walk_header(key, header);
  if (!parent) return base::Unexpected(std::move(parent).error());
  const KeySegment& last = key.back();
  KeyProbe probe;
  Entry* entry = find(**parent, last, probe);
  Table& table = new_table(TableByHeader);
  const Value element = table_value(ValueKind::Table, table, header);
  if (entry == nullptr) {
    Value array = array_value(offset(header.begin));
    array.kind_ = ValueKind::ArrayOfTables;
    array.end_ = offset(header.end);
    append(array, element);
    add_entry(**parent, last, probe, array);
    return &table;
  }
  if (entry->value_.kind_ != ValueKind::ArrayOfTables) {
    return duplicate(last, key.first(key.size() - 1));
  }
  append(entry->value_, element);
  return &table;
}

base::Result<Table*, ParseError> Builder::walk_dotted(Table& table,
                                                      std::span<const KeySegment> path,
                                                      std::size_t first, std::uint32_t key_end) {
  Table* current = &table;
  for (std::size_t i = first; i < path.size(); ++i) {
    const KeySegment& segment = path[i];
    KeyProbe probe;
    Entry* entry = find(*current, segment, probe);
    if (entry == nullptr) {
      Table& created = new_table(TableByDotted);
      add_entry(*current, segment, probe,
                table_value(ValueKind::Table, created, {segment.begin, key_end}));
      current = &created;
      continue;
    }
    const Value& value = entry->value_;
    if (value.kind_ == ValueKind::Table) {
      // Dotted keys may only add to tables that dotted keys made (TOML 1.0: "using dotted
      // keys to redefine tables already defined in [table] form is not allowed").
      if (value.payload_.table->flags_ != TableByDotted) {
        return duplicate(segment, path.first(i));
      }
      current = value.payload_.table;
      continue;
    }
    return not_a_table(path.subspan(first, i + 1 - first), value.kind_);
  }
  return current;
}

}  // namespace toml::detail
