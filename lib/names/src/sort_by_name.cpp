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

// A most-significant-byte radix sort of (key, slot index) pairs, the key holding the
// name's first sixteen bytes big-endian (two byte-swapped loads, read in the order the
// names lie), reloaded sixteen bytes further on for the buckets whose names agree on
// them. Reading the names where they lie at every byte instead cost a cache miss per name
// and byte (370 ms at 10^6 names). An eight-byte key, reloaded for the names that share
// their first eight bytes (all of metrics-1e6), waited for a slot and a name per name:
// 152 against 107 ms at 10^6 names and 11.8 against 8.9 ms at 10^5 (bench/license
// sort_names, medians of 5 runs, each the best of 5). A pair is 20 bytes.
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
      set_key(pairs[i], slots_[i], 0);
      pairs[i].index = static_cast<std::uint32_t>(i);
    }
    {
      std::vector<Pair, base::LargeBlockAllocator<Pair>> scratch(
          std::max(count / scratch_share, small_bucket));
      scratch_ = scratch.data();
      scratch_size_ = scratch.size();
      sort_word(pairs.data(), count, 0, 0);
    }

    // Slot i is no longer than pair i and takes its place once its index is read.
    // Independent loads, where following the permutation's cycles in place waited for one
    // miss after another (about 200 against 25 ms at 10^6 names).
    static_assert(sizeof(Pair) >= sizeof(Slot));
    auto* const sorted = reinterpret_cast<unsigned char*>(pairs.data());
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t from = pairs[i].index;
      std::memcpy(sorted + i * sizeof(Slot), &slots_[from], sizeof(Slot));
    }
    std::memcpy(slots_, sorted, count * sizeof(Slot));
  }

 private:
  // Packed into 20 bytes: the key's two words as 32-bit halves keep the pair free of
  // padding.
  struct Pair {
    std::uint32_t halves[4];
    std::uint32_t index;

    std::uint64_t word(std::size_t w) const {
      return std::uint64_t{halves[2 * w]} << 32 | halves[2 * w + 1];
    }
    void set_word(std::size_t w, std::uint64_t word) {
      halves[2 * w] = static_cast<std::uint32_t>(word >> 32);
      halves[2 * w + 1] = static_cast<std::uint32_t>(word);
    }
  };

  // How many pairs fall into each bucket of a byte, and the lowest and highest bucket
  // used, which bound the loops over buckets (the digits of a number use 10 of 256).
  struct Buckets {
    std::array<std::size_t, 256> of{};
    std::size_t low = 0;
    std::size_t high = 255;

    // Bounds the buckets used, of which there is one at least.
    void bound() {
      while (of[low] == 0) ++low;
      while (of[high] == 0) --high;
    }
    // Where each bucket starts.
    std::array<std::size_t, 256> starts() const {
      std::array<std::size_t, 256> start;
      start[low] = 0;
      for (std::size_t b = low + 1; b <= high; ++b) start[b] = start[b - 1] + of[b - 1];
      return start;
    }
  };
  static constexpr std::size_t word_bytes = sizeof(std::uint64_t);
  static constexpr std::size_t key_bytes = 2 * word_bytes;
  // Keys cover the first 32 bytes; names that agree on them, and buckets small enough that
  // a comparison sort beats a pass, are compared from where their key starts.
  static constexpr std::size_t radix_bytes = 32;
  static constexpr std::size_t small_bucket = 48;
  // The scratch holds a sixteenth of the pairs: the buckets larger than that, such as the
  // whole list at first, are distributed in place, which costs no time against a scratch
  // for all (95 against 118 ms at 10^6 names, medians of 5) and saves 18 MB.
  static constexpr std::size_t scratch_share = 16;
  static constexpr std::size_t prefetch_distance = 8;

  const char* name_data(const Slot& slot) const {
    const std::size_t in_source = list_.source_.size();
    if (slot.offset < in_source) return list_.source_.data() + slot.offset;
    return list_.copied_names_.data() + (slot.offset - in_source);
  }

  // The name's bytes [depth, depth + 8) as a big-endian number, zeros past its end.
  std::uint64_t word(const Slot& slot, std::size_t depth) const {
    const char* data = name_data(slot);
    if (slot.size >= depth + word_bytes) {
      std::uint64_t word;
      std::memcpy(&word, data + depth, word_bytes);
      return __builtin_bswap64(word);
    }
    std::uint64_t word = 0;
    for (std::size_t i = depth; i < depth + word_bytes; ++i) {
      word = (word << 8) | (i < slot.size ? static_cast<unsigned char>(data[i]) : 0U);
    }
    return word;
  }

  // The key of the name's bytes [depth, depth + 16).
  void set_key(Pair& pair, const Slot& slot, std::size_t depth) const {
    pair.set_word(0, word(slot, depth));
    pair.set_word(1, word(slot, depth + word_bytes));
  }

  // Names that agree before `depth`, where their keys start, in the order of their keys,
  // then of their bytes from `depth` on; the keys, which zeros past a name's end never
  // make greater than a name it is a prefix of, spare most comparisons a look at the
  // names.
  void compare_sort(Pair* first, std::size_t count, std::size_t depth) const {
    std::sort(first, first + count, [&](const Pair& a, const Pair& b) {
      if (a.word(0) != b.word(0)) return a.word(0) < b.word(0);
      if (a.word(1) != b.word(1)) return a.word(1) < b.word(1);
      const Slot& x = slots_[a.index];
      const Slot& y = slots_[b.index];
      // char_traits<char> orders bytes as unsigned.
      return std::string_view(name_data(x) + depth, x.size - depth) <
             std::string_view(name_data(y) + depth, y.size - depth);
    });
  }

  // Sorts pairs whose names agree before `depth`, where their keys start, whose keys
  // agree before their word `w`, and before its byte `byte` too.
  void sort_word(Pair* first, std::size_t count, std::size_t depth, std::size_t w,
                 std::size_t byte = 0) {
    if (count <= small_bucket) return compare_sort(first, count, depth);
    // The buckets of the next byte; only when they are one does a pass find how many
    // bytes all keys share, where a pass per byte counted one bucket each time (150
    // against 180 ms at 10^6 names). Finding it before every count cost a pass a level.
    unsigned shift = static_cast<unsigned>(8 * (word_bytes - 1 - byte));
    Buckets sizes = count_buckets(first, count, w, shift);
    if (sizes.low == sizes.high) {
      const std::uint64_t head = first[0].word(w);
      std::uint64_t differing = 0;
      for (std::size_t i = 1; i < count; ++i) differing |= first[i].word(w) ^ head;
      if (differing == 0) {
        if (w == 0) return sort_word(first, count, depth, 1);
        return next_key(first, count, depth + key_bytes);
      }
      const auto known = static_cast<std::size_t>(__builtin_clzll(differing)) / 8;
      shift = static_cast<unsigned>(8 * (word_bytes - 1 - known));
      byte = known;
      sizes = count_buckets(first, count, w, shift);
    }
    distribute(first, count, w, shift, sizes);
    sort_buckets(first, sizes, depth, w, byte);
  }

  // Sorts each bucket of `sizes`, laid out from `first` in turn, whose pairs agree on
  // their key's word `w` up to its byte `byte`.
  void sort_buckets(Pair* first, const Buckets& sizes, std::size_t depth, std::size_t w,
                    std::size_t byte) {
    std::size_t start = 0;
    for (std::size_t b = sizes.low; b <= sizes.high; ++b) {
      const std::size_t size = sizes.of[b];
      if (size > 1) {
        if (byte + 1 < word_bytes) {
          sort_word(first + start, size, depth, w, byte + 1);
        } else if (w == 0) {
          sort_word(first + start, size, depth, 1);
        } else {
          next_key(first + start, size, depth + key_bytes);
        }
      }
      start += size;
    }
  }

  static Buckets count_buckets(const Pair* first, std::size_t count, std::size_t w,
                               unsigned shift) {
    Buckets sizes;
    for (std::size_t i = 0; i < count; ++i) ++sizes.of[(first[i].word(w) >> shift) & 0xFF];
    sizes.bound();
    return sizes;
  }

  // Orders the pairs by the byte at `shift` of their key's word `w` into buckets of
  // `sizes`: through the scratch, which keeps each bucket in its order, when they fit,
  // else in place.
  void distribute(Pair* first, std::size_t count, std::size_t w, unsigned shift,
                  const Buckets& sizes) {
    std::array<std::size_t, 256> next = sizes.starts();
    const auto bucket = [w, shift](const Pair& p) { return (p.word(w) >> shift) & 0xFF; };
    if (count <= scratch_size_) {
      for (std::size_t i = 0; i < count; ++i) scratch_[next[bucket(first[i])]++] = first[i];
      std::memcpy(first, scratch_, count * sizeof(Pair));
      return;
    }
    std::array<std::size_t, 256> end;
    for (std::size_t b = sizes.low; b <= sizes.high; ++b) end[b] = next[b] + sizes.of[b];
    for (std::size_t b = sizes.low; b <= sizes.high; ++b) {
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
  void next_key(Pair* first, std::size_t count, std::size_t depth) {
    if (count < 2) return;
    const std::size_t key_start = depth - key_bytes;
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
      if (past_radix) {
        first[i].set_word(0, 0);
        first[i].set_word(1, 0);
      } else {
        set_key(first[i], slot, depth);
      }
    }
    if (one_ended) {
      for (std::size_t i = 0; i < count; ++i) {
        first[i].set_word(0, 0);
        first[i].set_word(1, 0);
      }
      return compare_sort(first, count, key_start);
    }
    if (past_radix) return compare_sort(first, count, depth);
    sort_word(first, count, depth, 0);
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
