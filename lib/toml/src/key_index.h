// The hash index that finds a key among a table's entries in constant time.
#pragma once

#include <cstdint>
#include <string_view>

#include "toml/document.h"
#include "toml/pod_vector.h"

namespace toml::detail {

// Below this many entries a table is searched linearly and has no index.
inline constexpr std::uint32_t min_indexed_entries = 8;

inline constexpr std::uint32_t not_found = UINT32_MAX;

// What a failed lookup learnt, so that adding the key right after does not search again.
struct KeyProbe {
  std::uint64_t hash = 0;
  std::uint32_t free_slot = 0;  // meaningful only when the index is not empty
};

// Each table hashes with its own seed, taken from its address (tables never move), so
// that no fixed set of keys collides in every run.
inline std::uint64_t table_seed(const Table& table) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&table)) *
         0x9e3779b97f4a7c15ULL;
}

std::uint64_t hash_key(std::string_view key, std::uint64_t seed);

// The position of `key` among `entries`, or not_found. `index` may be empty.
std::uint32_t find_key(const PodVector<Entry>& entries, const PodVector<std::uint32_t>& index,
                       std::string_view key, std::uint64_t seed, KeyProbe& probe);
// The same with the key's hash_key already computed.
std::uint32_t find_hashed_key(const PodVector<Entry>& entries,
                              const PodVector<std::uint32_t>& index, std::string_view key,
                              std::uint64_t hash, KeyProbe& probe);

// Starts loading the slot where a lookup of `hash` begins, when there is an index.
void prefetch_slot(const PodVector<std::uint32_t>& index, std::uint64_t hash);

// Records entries.back(), which find_key just failed to find, growing or building the
// index as needed. Every entry before it must be indexed.
void index_last_entry(const PodVector<Entry>& entries, PodVector<std::uint32_t>& index,
                      const KeyProbe& probe, std::uint64_t seed);

}  // namespace toml::detail
