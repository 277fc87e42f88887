#include "key_index.h"

#include <bit>

#include "base/hash.h"

namespace toml::detail {
namespace {

// A slot holds entry position + 1 in its low bits (0 marks a free slot) and, in the bits
// that position cannot need, a tag from the hash: a probe reads an entry's key only when
// the tags match, which keeps lookups in a large table to about one cache miss: 10^6
// plain lines parse in 0.15 s of CPU against 0.36 s comparing the key at every used slot.
struct SlotLayout {
  std::uint32_t mask;  // capacity - 1; capacity is a power of two above the entry count
  int position_bits;

  explicit SlotLayout(const PodVector<std::uint32_t>& index)
      : mask(index.size() - 1), position_bits(std::countr_zero(index.size())) {}

  std::uint32_t home(std::uint64_t hash) const {
    return static_cast<std::uint32_t>(hash >> 32) & mask;
  }
  std::uint32_t tag(std::uint64_t hash) const {
    return static_cast<std::uint32_t>(hash) >> position_bits;
  }
  std::uint32_t make(std::uint64_t hash, std::uint32_t position) const {
    return (tag(hash) << position_bits) | (position + 1);
  }
};

// Indexes the node's first `count` entries afresh, all known to be unique, in a new index
// of `capacity` slots. A large index misses the cache on every slot, so the keys a few
// entries ahead are hashed and their slots prefetched while the current one is placed:
// 10^6 plain lines parse in 0.15 s of CPU against 0.20 s placing one key at a time.
void rebuild(TableNode& node, std::uint32_t capacity, std::uint32_t count) {
  constexpr std::uint32_t ahead = 16;
  PodVector<std::uint32_t>& index = node.index;
  index.assign_zeroed(capacity);
  const std::uint64_t seed = table_seed(node);
  const SlotLayout layout(index);
  std::uint64_t hashes[ahead];
  const auto look_ahead = [&](std::uint32_t i) {
    const std::uint64_t hash = base::hash_bytes(node.key(i), seed);
    hashes[i % ahead] = hash;
    __builtin_prefetch(&index[layout.home(hash)], 1);
  };
  for (std::uint32_t i = 0; i < count && i < ahead; ++i) look_ahead(i);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t hash = hashes[i % ahead];
    if (count - i > ahead) look_ahead(i + ahead);
    std::uint32_t slot = layout.home(hash);
    while (index[slot] != 0) slot = (slot + 1) & layout.mask;
    index[slot] = layout.make(hash, i);
  }
}

// At most half the slots are used: the lookups of new keys, the common case, probe fewer
// slots (10^5 plain lines: 645 instructions a line against 717 at three quarters), and the
// index is no larger for 10^5 or 10^6 keys.
bool is_overloaded(std::uint32_t count, std::uint64_t capacity) {
  return std::uint64_t{count} * 2 > capacity;
}

// The capacity that keeps the load at most half for `count` entries.
std::uint32_t capacity_for(std::uint32_t count, std::uint32_t at_least) {
  std::uint64_t capacity = at_least;
  while (is_overloaded(count, capacity)) capacity *= 2;
  return static_cast<std::uint32_t>(capacity);
}

}  // namespace

std::uint32_t find_key(const TableNode& node, std::string_view key, KeyProbe& probe) {
  return find_hashed_key(node, key,
                         node.index.empty() ? 0 : base::hash_bytes(key, table_seed(node)), probe);
}

void prefetch_slot(const PodVector<std::uint32_t>& index, std::uint64_t hash) {
  if (!index.empty()) __builtin_prefetch(&index[SlotLayout(index).home(hash)], 1);
}

std::uint32_t find_hashed_key(const TableNode& node, std::string_view key, std::uint64_t hash,
                              KeyProbe& probe) {
  const PodVector<std::uint32_t>& index = node.index;
  if (index.empty()) {
    const std::uint32_t count = node.size();
    for (std::uint32_t i = 0; i < count; ++i) {
      if (node.key(i) == key) return i;
    }
    return not_found;
  }
  probe.hash = hash;
  const SlotLayout layout(index);
  const std::uint32_t tag = layout.tag(probe.hash);
  for (std::uint32_t slot = layout.home(probe.hash);; slot = (slot + 1) & layout.mask) {
    const std::uint32_t stored = index[slot];
    if (stored == 0) {
      probe.free_slot = slot;
      return not_found;
    }
    if ((stored >> layout.position_bits) != tag) continue;
    const std::uint32_t pos = (stored & layout.mask) - 1;
    if (node.key(pos) == key) return pos;
  }
}

void index_last_entry(TableNode& node, const KeyProbe& probe) {
  PodVector<std::uint32_t>& index = node.index;
  const std::uint32_t count = node.size();
  if (index.empty()) {
    if (count >= min_indexed_entries) {
      rebuild(node, capacity_for(count, 4 * min_indexed_entries), count);
    }
    return;
  }
  // An outgrown index quadruples: a long table is rebuilt at a third of the entries that
  // doubling rebuilds, and the index of 10^6 keys is no larger. A run on 10^6 metrics
  // takes 0.965 of the CPU time it takes with doubling, on 10^5 0.945 (task-clock, median
  // of 21 pairs, one CPU).
  if (is_overloaded(count, index.size())) {
    rebuild(node, index.size() * 4, count);
    return;
  }
  index[probe.free_slot] = SlotLayout(index).make(probe.hash, count - 1);
}

}  // namespace toml::detail
