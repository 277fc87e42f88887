// Storage: everything a Document owns, at stable addresses, with each table's and array's
// contents and the state that only the parse needs beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <type_traits>

#include "arena.h"
#include "pod_vector.h"
#include "toml/document.h"

namespace toml::detail {

// An entry of a table whose entries are all plain: a bare key of at most 255 bytes and an
// integer, float or boolean written in at most 255 bytes, at most 255 bytes after its key.
// The common `name = 123` line of a long table costs 16 bytes so, against 40 for a stored
// entry (36 with 32-bit pointers).
struct PlainRow {
  std::uint32_t key_begin;
  std::uint8_t key_size;
  std::uint8_t value_gap;  // from the end of the key to the start of the value
  std::uint8_t value_size;
  ValueKind kind;
  std::uint64_t payload;  // the bits of the value's payload
};
static_assert(sizeof(PlainRow) == 16);

// Any other entry. The key borrows from the text when it was written bare (key points at
// key_begin in the text) or between quotes without escapes (at key_begin + 1); otherwise
// it was resolved into the arena, which keeps the written length in the 4 bytes before it.
struct StoredEntry {
  const char* key;
  std::uint32_t key_size;
  std::uint32_t key_begin;
  Value value;
};
static_assert(sizeof(StoredEntry) ==
                  sizeof(const char*) + 2 * sizeof(std::uint32_t) + sizeof(Value),
              "no padding");

// How a table came to be. TOML lets a [header] define a table that a longer header only
// implied, and lets dotted keys add to tables that dotted keys made; nothing else may be
// reopened.
enum TableFlag : std::uint8_t {
  TableByHeader = 1,  // defined by its own [header] or [[header]]
  TableImplied = 2,   // created on the way to a longer header
  TableByDotted = 4,  // created by a dotted key
};

struct TableNode {
  Table table;  // first, so that a Table's address is its node's
  // The entries in order: rows while every one is plain, stored entries from the first
  // that is not on (the rows are then converted and released).
  PodVector<PlainRow> rows;
  PodVector<StoredEntry> entries;
  // Parse-time only: the key index (see key_index.h) and how the table came to be.
  PodVector<std::uint32_t> index;
  std::uint8_t flags = 0;

  std::uint32_t size() const { return rows.size() + entries.size(); }
  std::string_view key(std::uint32_t position) const {
    if (!entries.empty()) return {entries[position].key, entries[position].key_size};
    return {table.text_ + rows[position].key_begin, rows[position].key_size};
  }
};

struct ArrayNode {
  Array array;  // first, so that an Array's address is its node's
  PodVector<Value> values;
};

struct Storage {
  std::deque<TableNode> tables;  // the first one is the root
  std::deque<ArrayNode> arrays;
  Arena arena;
};

}  // namespace toml::detail
