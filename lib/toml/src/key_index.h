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

// Checks entries [checked, end) against every entry before them and indexes them, sizing
// the index once for all of them. Returns the position of the first entry that repeats
// an earlier key, or not_found; the entries before that one are indexed either way.
std::uint32_t index_new_entries(const PodVector<Entry>& entries, PodVector<std::uint32_t>& index,
                                std::uint32_t checked, std::uint64_t seed);

// Records entries.back(), which find_key just failed to find, growing or building the
// index as needed. Every entry before it must be indexed.
void index_last_entry(const PodVector<Entry>& entries, PodVector<std::uint32_t>& index,
                      const KeyProbe& probe, std::uint64_t seed);

}  // namespace toml::detail
