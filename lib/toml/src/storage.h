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

// How a plain row's value is written, so that it can be read back from the text: the row
// keeps no value bits.
enum class RowForm : std::uint8_t {
  Decimal,   // at most 18 digits, no leading zero, optionally signed
  True,      // `true`
  False,     // `false`
  Infinity,  // `inf`, optionally signed
};

// An entry of a table whose entries are all plain: a bare key of at most 255 bytes and a
// value of one of the row forms. The value starts after the blanks, `=` and blanks that
// follow the key, and is read back from the text on access. The common `name = 123` line
// of a long table costs 6 bytes so, against 40 for a stored entry (36 with 32-bit
// pointers): 10^6 lines take 6 MB of rows where 16-byte rows holding the value's bits took
// 16 MB, and a run on 10^6 metrics holds 47.2 MiB resident at the end of the record walk
// against 57.6 MiB.
struct PlainRow {
  static constexpr unsigned size_bits = 5;
  static constexpr std::uint32_t max_value_size = (1U << size_bits) - 1;

  std::uint16_t key_begin_low;  // two halves, so that a row needs no 4-byte alignment
  std::uint16_t key_begin_high;
  std::uint8_t key_size;
  std::uint8_t value;  // the form above the low size_bits, the value's size in them

  PlainRow() = default;
  PlainRow(std::uint32_t key_begin, std::uint8_t key_bytes, RowForm form, std::uint32_t value_size)
      : key_begin_low(static_cast<std::uint16_t>(key_begin)),
        key_begin_high(static_cast<std::uint16_t>(key_begin >> 16)),
        key_size(key_bytes),
        value(static_cast<std::uint8_t>((static_cast<unsigned>(form) << size_bits) | value_size)) {}

  std::uint32_t key_begin() const { return (std::uint32_t{key_begin_high} << 16) | key_begin_low; }
  std::uint32_t key_end() const { return key_begin() + key_size; }
  RowForm form() const { return static_cast<RowForm>(value >> size_bits); }
  std::uint32_t value_size() const { return value & max_value_size; }
};
static_assert(sizeof(PlainRow) == 6 && std::is_trivially_copyable_v<PlainRow>);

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
    return {table.text_ + rows[position].key_begin(), rows[position].key_size};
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
