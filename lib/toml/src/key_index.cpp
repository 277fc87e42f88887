#include "key_index.h"

#include <cstring>

namespace toml::detail {
namespace {

constexpr std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0xff51afd7ed558ccdULL;
  return h ^ (h >> 32);
}

// Slots hold entry position + 1; linear probing from the hash.
std::uint32_t slot_of(std::uint64_t hash, std::uint32_t mask) {
  return static_cast<std::uint32_t>(hash >> 32) & mask;
}

void insert_position(PodVector<std::uint32_t>& index, std::uint64_t hash, std::uint32_t pos) {
  const std::uint32_t mask = index.size() - 1;
  std::uint32_t slot = slot_of(hash, mask);
  while (index[slot] != 0) slot = (slot + 1) & mask;
  index[slot] = pos + 1;
}

void rebuild(const PodVector<Entry>& entries, PodVector<std::uint32_t>& index,
             std::uint32_t capacity, std::uint64_t seed) {
  index.assign(capacity, 0);
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    insert_position(index, hash_key(entries[i].key(), seed), i);
  }
}

}  // namespace

std::uint64_t hash_key(std::string_view key, std::uint64_t seed) {
  const char* p = key.data();
  std::size_t n = key.size();
  std::uint64_t h = seed ^ (n * 0x9e3779b97f4a7c15ULL);
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = mix(h, word);
    p += 8;
    n -= 8;
  }
  if (n > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, n);
    h = mix(h, word);
  }
  h ^= h >> 29;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 32);
}

std::uint32_t find_key(const PodVector<Entry>& entries, const PodVector<std::uint32_t>& index,
                       std::string_view key, std::uint64_t hash) {
  if (index.empty()) {
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      if (entries[i].key() == key) return i;
    }
    return not_found;
  }
  const std::uint32_t mask = index.size() - 1;
  for (std::uint32_t slot = slot_of(hash, mask);; slot = (slot + 1) & mask) {
    const std::uint32_t stored = index[slot];
    if (stored == 0) return not_found;
    if (entries[stored - 1].key() == key) return stored - 1;
  }
}

void index_last_entry(const PodVector<Entry>& entries, PodVector<std::uint32_t>& index,
                      std::uint64_t hash, std::uint64_t seed) {
  const std::uint32_t count = entries.size();
  if (index.empty()) {
    if (count >= min_indexed_entries) rebuild(entries, index, 4 * min_indexed_entries, seed);
    return;
  }
  // Keep the load at most three quarters so that probe runs stay short.
  if (std::uint64_t{count} * 4 > std::uint64_t{index.size()} * 3) {
    rebuild(entries, index, index.size() * 2, seed);
    return;
  }
  insert_position(index, hash, count - 1);
}

}  // namespace toml::detail
