// The hash index that finds a key among a table's entries in constant time.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/random_key.h"
#include "storage.h"
#include "toml/document.h"

namespace toml::detail {

// Below this many entries a table is searched linearly and has no index, which spares
// each small table (most inline tables) a zeroed block of 128 bytes.
inline constexpr std::uint32_t min_indexed_entries = 8;

inline constexpr std::uint32_t not_found = UINT32_MAX;

// What a failed lookup learnt, so that adding the key right after does not search again.
struct KeyProbe {
  std::uint64_t hash = 0;
  std::uint32_t free_slot = 0;  // meaningful only when the index is not empty
};

// Each table hashes with its own seed: the process's secret key, so that no set of keys
// can be made to collide ahead of a run (seeded from the address alone, with address
// randomisation off, 10^5 crafted quoted keys took 5.96 s to parse against 0.08 s for
// plain ones), mixed with the table's address (tables never move), so that the tables of
// one document differ.
inline std::uint64_t table_seed(const TableNode& node) {
  return base::process_random_key() ^
         (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&node)) *
          0x9e3779b97f4a7c15ULL);
}

// The position of `key` among the node's entries, or not_found. The index may be empty.
std::uint32_t find_key(const TableNode& node, std::string_view key, KeyProbe& probe);
// The same with the key's hash (base::hash_bytes with the table's seed) already computed.
std::uint32_t find_hashed_key(const TableNode& node, std::string_view key, std::uint64_t hash,
                              KeyProbe& probe);

// Starts loading the slot where a lookup of `hash` begins, when there is an index.
void prefetch_slot(const PodVector<std::uint32_t>& index, std::uint64_t hash);

// Records the node's last entry, which find_key just failed to find, growing or building
// the index as needed. Every entry before it must be indexed.
void index_last_entry(TableNode& node, const KeyProbe& probe);

}  // namespace toml::detail
