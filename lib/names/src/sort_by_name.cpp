#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/large_block_allocator.h"
#include "names/named_values.h"

namespace names {

// A most-significant-byte radix sort of (key, slot index) pairs, the key holding eight
// bytes of the name big-endian (a byte swap of one load), reloaded eight bytes further on
// for the buckets whose names agree on them. Reading the names where they lie at every
// byte instead cost a cache miss per name and byte (370 ms at 10^6 names). A pair is 12
// bytes and the scratch an eighth of them, 14 MB beside the slots at 10^6 names where
// 16-byte prefix records sorted by std::sort took 32 MB; and it sorts in 180 against
// 210 ms (metrics-1e6, bench/license sort_names: medians of 6 runs, each the best of 3).
class NamedValues::Sorter {
 public:
  explicit Sorter(NamedValues& list) : list_(list), slots_(list.slots_.data()) {}

  void sort() {
    const std::size_t count = list_.slots_.size();
    if (count < 2) return;
    // A short list, such as the few metrics of a typical license, is compared as it is:
    // no pairs, no scratch, and no radix frame (its two 2 KiB count arrays cost the
    // typical run a page fault of stack).
    if (count <= small_bucket || count > UINT32_MAX) return compare_slots();
    std::vector<Pair, base::LargeBlockAllocator<Pair>> pairs(count);
    for (std::size_t i = 0; i < count; ++i) {
      pairs[i].set_key(key(slots_[i], 0));
      pairs[i].index = static_cast<std::uint32_t>(i);
    }
    {
      std::vector<Pair, base::LargeBlockAllocator<Pair>> scratch(
          std::max(count / scratch_share, small_bucket));
      scratch_ = scratch.data();
      scratch_size_ = scratch.size();
      sort_word(pairs.data(), count, 0);
    }

    // Slot i is as long as pair i and takes its place once its index is read. Independent
    // loads, where following the permutation's cycles in place waited for one miss after
    // another (about 200 against 25 ms at 10^6 names).
    auto* const sorted = reinterpret_cast<unsigned char*>(pairs.data());
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t from = pairs[i].index;
      std::memcpy(sorted + i * sizeof(Slot), &slots_[from], sizeof(Slot));
    }
    std::memcpy(slots_, sorted, count * sizeof(Slot));
  }

 private:
  // Packed into 12 bytes: the key as two 32-bit halves keeps the pair free of padding.
  struct Pair {
    std::uint32_t key_high;
    std::uint32_t key_low;
    std::uint32_t index;

    std::uint64_t key() const { return std::uint64_t{key_high} << 32 | key_low; }
    void set_key(std::uint64_t key) {
      key_high = static_cast<std::uint32_t>(key >> 32);
      key_low = static_cast<std::uint32_t>(key);
    }
  };

  static constexpr std::size_t key_bytes = sizeof(std::uint64_t);
  // Radix passes cover the first 16 bytes; names that agree on them, and buckets small
  // enough that a comparison sort beats a pass, are compared from where they may differ.
  static constexpr std::size_t radix_bytes = 16;
  static constexpr std::size_t small_bucket = 48;
  // The scratch holds an eighth of the pairs: the buckets larger than that, such as the
  // whole list at first, are distributed in place, which cost no measurable time against
  // a scratch for all (150 to 180 ms either way at 10^6 names) and saves 10 MB.
  static constexpr std::size_t scratch_share = 8;
  static constexpr std::size_t prefetch_distance = 8;

  const char* name_data(const Slot& slot) const {
    const std::size_t in_source = list_.source_.size();
    if (slot.offset < in_source) return list_.source_.data() + slot.offset;
    return list_.copied_names_.data() + (slot.offset - in_source);
  }

  // The name's bytes [depth, depth + 8) as a big-endian number, zeros past its end.
  std::uint64_t key(const Slot& slot, std::size_t depth) const {
    const char* data = name_data(slot);
    if (slot.size >= depth + key_bytes) {
      std::uint64_t word;
      std::memcpy(&word, data + depth, key_bytes);
      return __builtin_bswap64(word);
    }
    std::uint64_t word = 0;
    for (std::size_t i = depth; i < depth + key_bytes; ++i) {
      word = (word << 8) | (i < slot.size ? static_cast<unsigned char>(data[i]) : 0U);
    }
    return word;
  }

  // Names that agree before `depth` in the order of their keys, then of their bytes from
  // `depth` on; the keys, which zeros past a name's end never make greater than a name
  // it is a prefix of, spare most comparisons a look at the names.
  void compare_sort(Pair* first, std::size_t count, std::size_t depth) const {
    std::sort(first, first + count, [&](const Pair& a, const Pair& b) {
      if (a.key() != b.key()) return a.key() < b.key();
      const Slot& x = slots_[a.index];
      const Slot& y = slots_[b.index];
      // char_traits<char> orders bytes as unsigned.
      return std::string_view(name_data(x) + depth, x.size - depth) <
             std::string_view(name_data(y) + depth, y.size - depth);
    });
  }

  // Sorts pairs whose names agree before `word_start`, where their keys start.
  void sort_word(Pair* first, std::size_t count, std::size_t word_start) {
    if (count <= small_bucket) return compare_sort(first, count, word_start);
    // One pass finds how many leading bytes all keys share, where a pass per byte counted
    // one bucket each time (150 against 180 ms at 10^6 names).
    const std::uint64_t head = first[0].key();
    std::uint64_t differing = 0;
    for (std::size_t i = 1; i < count; ++i) differing |= first[i].key() ^ head;
    if (differing == 0) return next_word(first, count, word_start + key_bytes);
    const auto known = static_cast<std::size_t>(__builtin_clzll(differing)) / 8;

    const unsigned shift = static_cast<unsigned>(8 * (key_bytes - 1 - known));
    std::array<std::size_t, 256> sizes{};
    for (std::size_t i = 0; i < count; ++i) ++sizes[(first[i].key() >> shift) & 0xFF];
    distribute(first, count, shift, sizes);
    std::size_t start = 0;
    for (std::size_t b = 0; b < 256; ++b) {
      if (sizes[b] > 1) sort_word(first + start, sizes[b], word_start);
      start += sizes[b];
    }
  }

  // Orders the pairs by their key's byte at `shift` into buckets of `sizes`: through the
  // scratch, which keeps each bucket in its order, when they fit, else in place.
  void distribute(Pair* first, std::size_t count, unsigned shift,
                  const std::array<std::size_t, 256>& sizes) {
    std::array<std::size_t, 256> next{};
    for (std::size_t b = 1; b < 256; ++b) next[b] = next[b - 1] + sizes[b - 1];
    const auto bucket = [shift](const Pair& p) { return (p.key() >> shift) & 0xFF; };
    if (count <= scratch_size_) {
      for (std::size_t i = 0; i < count; ++i) scratch_[next[bucket(first[i])]++] = first[i];
      std::memcpy(first, scratch_, count * sizeof(Pair));
      return;
    }
    std::array<std::size_t, 256> end{};
    for (std::size_t b = 0; b < 256; ++b) end[b] = next[b] + sizes[b];
    for (std::size_t b = 0; b < 256; ++b) {
      while (next[b] < end[b]) {
        Pair held = first[next[b]];
        // Swaps each pair into its bucket until one that belongs to bucket b comes back.
        for (std::size_t c = bucket(held); c != b; c = bucket(held)) {
          std::swap(held, first[next[c]++]);
        }
        first[next[b]++] = held;
      }
    }
  }

  // Pairs whose keys are equal: their names agree up to `depth`, unless one of them ended
  // inside the key (its zeros may match real NUL bytes), which a comparison settles.
  void next_word(Pair* first, std::size_t count, std::size_t depth) {
    if (count < 2) return;
    const std::size_t word_start = depth - key_bytes;
    const bool past_radix = depth >= radix_bytes;
    bool one_ended = false;
    for (std::size_t i = 0; i < count; ++i) {
      // The slots and names of a bucket lie far apart: asking for them ahead, the slot
      // first and its name once the slot has come, lets the misses overlap (the sort
      // took 280 ms at 10^6 names without).
      if (i + 2 * prefetch_distance < count) {
        __builtin_prefetch(&slots_[first[i + 2 * prefetch_distance].index]);
      }
      if (i + prefetch_distance < count) {
        const Slot& ahead = slots_[first[i + prefetch_distance].index];
        __builtin_prefetch(name_data(ahead) + depth);
      }
      const Slot& slot = slots_[first[i].index];
      one_ended |= slot.size < depth;
      first[i].set_key(past_radix ? 0 : key(slot, depth));
    }
    if (one_ended) {
      for (std::size_t i = 0; i < count; ++i) first[i].set_key(0);
      return compare_sort(first, count, word_start);
    }
    if (past_radix) return compare_sort(first, count, depth);
    sort_word(first, count, depth);
  }

  // The slots compared as they are.
  void compare_slots() {
    std::sort(list_.slots_.begin(), list_.slots_.end(), [&](const Slot& a, const Slot& b) {
      return std::string_view(name_data(a), a.size) < std::string_view(name_data(b), b.size);
    });
  }

  NamedValues& list_;
  Slot* slots_;
  Pair* scratch_ = nullptr;
  std::size_t scratch_size_ = 0;
};

void NamedValues::sort_by_name() { Sorter(*this).sort(); }

}  // namespace names
