#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/large_memory.h"
#include "base/parallel.h"
#include "names/named_values.h"

namespace names {
namespace {

// Room for `count` values of T in `block`, left unwritten, so that its pages are first
// touched, and zeroed by the kernel, on whichever thread fills them, not all on this one
// by a vector that zeroes them first: the sort takes 43.3 against 47.1 ms at 10^6 names
// and 5.1 against 5.5 ms at 10^5 (bench/license sort_names, medians of 5).
template <class T>
T* room_for(base::LargeBuffer& block, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (!block.reserve(count * sizeof(T))) throw std::bad_alloc();
  return reinterpret_cast<T*>(block.data());
}

}  // namespace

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
    const std::size_t workers = count >= parallel_from ? base::parallel_parts(most_workers) : 1;
    base::LargeBuffer pair_block;
    Pair* const pairs = room_for<Pair>(pair_block, count);
    const std::size_t scratch_size = std::max(count / scratch_share, small_bucket);
    base::LargeBuffer scratch_block;
    Pair* const scratch = room_for<Pair>(scratch_block, workers * scratch_size);
    const auto scratch_of = [&](std::size_t worker) {
      return Scratch{scratch + worker * scratch_size, scratch_size};
    };
    // Slot i is no longer than pair i and takes its place once its index is read.
    // Independent loads, where following the permutation's cycles in place waited for one
    // miss after another (about 200 against 25 ms at 10^6 names).
    static_assert(sizeof(Pair) >= sizeof(Slot));
    auto* const sorted = reinterpret_cast<unsigned char*>(pairs);
    if (workers == 1) {
      for (std::size_t i = 0; i < count; ++i) {
        set_key(pairs[i], slots_[i], 0);
        pairs[i].index = static_cast<std::uint32_t>(i);
      }
      sort_part({pairs, count, 0, 0, 0}, scratch_of(0));
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t from = pairs[i].index;
        std::memcpy(sorted + i * sizeof(Slot), &slots_[from], sizeof(Slot));
      }
    } else {
      sort_in_parallel(pairs, count, workers, scratch_of);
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
  // Each worker's scratch holds a thirty-second of the pairs: the buckets larger than that,
  // such as the whole list at first, are distributed in place, which costs no time
  // against a scratch for all (95 against 118 ms at 10^6 names, medians of 5) and saves
  // 18 MB. Eight workers need no more scratch in all than four did with a sixteenth
  // each, at the same speed: 30.0 against 29.6 ms at 10^6 names, 4.4 against 4.3 ms at
  // 10^5 (bench/license sort_names, medians of 3).
  static constexpr std::size_t scratch_share = 32;
  static constexpr std::size_t prefetch_distance = 8;
  // Threads pay from about this many names on: starting three costs 0.2 to 0.6 ms here,
  // against a sort of 5 ms at 10^5 names.
  static constexpr std::size_t parallel_from = std::size_t{1} << 16;
  static constexpr std::size_t most_workers = 8;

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

  // A run of pairs whose names agree before `depth`, where their keys start, and whose
  // keys agree before byte `byte` of their word `w`; `w` is 2 when the keys agree whole
  // and are to be reloaded from depth + 16.
  struct Part {
    Pair* first;
    std::size_t count;
    std::size_t depth;
    std::size_t w;
    std::size_t byte;
  };
  struct Scratch {
    Pair* pairs;
    std::size_t size;
  };

  // One step of sorting `part`: a comparison sort when it is small, else a pass that orders
  // it by its next byte that differs, handing each bucket still to be sorted to `rest`.
  template <class Rest>
  void step(Part part, const Scratch& scratch, Rest&& rest) const {
    if (part.count <= small_bucket) return compare_sort(part.first, part.count, part.depth);
    if (part.w == 2) {
      part.depth += key_bytes;
      if (!next_key(part.first, part.count, part.depth)) return;
      part.w = 0;
      part.byte = 0;
    }
    Pair* const first = part.first;
    const std::size_t count = part.count;
    const std::size_t w = part.w;
    // The buckets of the next byte; only when they are one does a pass find how many
    // bytes all keys share, where a pass per byte counted one bucket each time (150
    // against 180 ms at 10^6 names). Finding it before every count cost a pass a level.
    std::size_t byte = part.byte;
    unsigned shift = static_cast<unsigned>(8 * (word_bytes - 1 - byte));
    Buckets sizes = count_buckets(first, count, w, shift);
    if (sizes.low == sizes.high) {
      const std::uint64_t head = first[0].word(w);
      std::uint64_t differing = 0;
      for (std::size_t i = 1; i < count; ++i) differing |= first[i].word(w) ^ head;
      if (differing == 0) return rest(Part{first, count, part.depth, w + 1, 0});
      byte = static_cast<std::size_t>(__builtin_clzll(differing)) / 8;
      shift = static_cast<unsigned>(8 * (word_bytes - 1 - byte));
      sizes = count_buckets(first, count, w, shift);
    }
    distribute(first, count, w, shift, sizes, scratch);
    std::size_t start = 0;
    for (std::size_t b = sizes.low; b <= sizes.high; ++b) {
      const std::size_t size = sizes.of[b];
      if (size > 1) {
        const bool word_left = byte + 1 < word_bytes;
        rest(
            Part{first + start, size, part.depth, word_left ? w : w + 1, word_left ? byte + 1 : 0});
      }
      start += size;
    }
  }

  void sort_part(const Part& part, const Scratch& scratch) const {
    step(part, scratch, [&](const Part& rest) { sort_part(rest, scratch); });
  }

  // The parts the workers still have to sort. They are disjoint: besides the buckets of
  // the first byte, no more than count / grain of more than `grain` pairs are ever in it,
  // so a queue reserved for that many never grows while the workers share it.
  struct PartQueue {
    PartQueue(std::vector<Part>& first_parts, std::size_t part_grain)
        : parts(first_parts), grain(part_grain) {}

    std::vector<Part>& parts;
    const std::size_t grain;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t busy = 0;  // workers at a part taken from the queue
  };

  // One worker's loop: it takes the largest part left; one of at most `grain` pairs it
  // sorts whole, a larger one it takes one step apart, handing the buckets of more than
  // `grain` pairs back before it sorts the others. It ends when no part is left and no
  // worker may hand one back. Taking parts as they come, where the buckets had been split
  // on this thread and dealt out before the workers started, keeps every worker busy to
  // the end: 24.8 against 31.0 ms at 10^6 names, 3.75 against 4.28 ms at 10^5
  // (bench/license sort_names, medians of 5).
  void sort_parts(PartQueue& queue, const Scratch& scratch) const {
    std::unique_lock lock(queue.mutex);
    while (true) {
      if (queue.parts.empty()) {
        if (queue.busy == 0) return;
        queue.changed.wait(lock);
        continue;
      }
      const auto largest =
          std::max_element(queue.parts.begin(), queue.parts.end(),
                           [](const Part& a, const Part& b) { return a.count < b.count; });
      const Part part = *largest;
      *largest = queue.parts.back();
      queue.parts.pop_back();
      ++queue.busy;
      lock.unlock();
      // A step yields at most 256 buckets.
      std::array<Part, 256> large;
      std::array<Part, 256> small;
      std::size_t large_count = 0;
      std::size_t small_count = 0;
      if (part.count <= queue.grain) {
        small[small_count++] = part;
      } else {
        step(part, scratch, [&](const Part& rest) {
          if (rest.count > queue.grain) {
            large[large_count++] = rest;
          } else {
            small[small_count++] = rest;
          }
        });
      }
      if (large_count > 0) {
        lock.lock();
        queue.parts.insert(queue.parts.end(), large.begin(), large.begin() + large_count);
        lock.unlock();
        queue.changed.notify_all();
      }
      for (std::size_t i = 0; i < small_count; ++i) sort_part(small[i], scratch);
      lock.lock();
      --queue.busy;
      if (queue.busy == 0 && queue.parts.empty()) queue.changed.notify_all();
    }
  }

  // The same on `workers` threads, in steps apart on one crew: each counts the first
  // bytes of its share of the names, then builds their pairs straight into the buckets of
  // those bytes; the workers sort the buckets as sort_parts takes them; last, each
  // gathers the slots of its share of the sorted pairs. 4 workers against 1
  // (bench/license sort_names, medians of 4): 46 against 121 ms at 10^6 names, 5.4
  // against 10.1 ms at 10^5; the scratch and the order cost 8 MiB more at 10^6, within
  // the peak of reading. 8 workers against 4, on 8 processors: 30.0 against 36.8 ms at
  // 10^6 names, 4.4 against 4.5 ms at 10^5 (medians of 3). One crew for all steps, where
  // each step started threads of its own: 3.43 against 3.75 ms at 10^5 (medians of 5).
  template <class ScratchOf>
  void sort_in_parallel(Pair* pairs, std::size_t count, std::size_t workers,
                        const ScratchOf& scratch_of) const {
    const auto share = [count, workers](std::size_t worker) {
      return std::pair{base::share_begin(count, workers, worker),
                       base::share_begin(count, workers, worker + 1)};
    };
    const auto first_byte = [this](const Slot& slot) {
      return slot.size == 0 ? std::size_t{0} : static_cast<unsigned char>(*name_data(slot));
    };
    // Every block the steps use is had before the crew's threads take their stacks, so
    // that under a tight limit on memory the threads, not the sort, go without: a part
    // whose thread cannot start runs here.
    std::vector<Part> queue;
    const std::size_t grain = std::max(count / (4 * workers), small_bucket);
    queue.reserve(256 + count / grain);
    base::LargeBuffer order_block;
    std::uint32_t* const order = room_for<std::uint32_t>(order_block, count);
    base::PartCrew crew(workers);
    using Counts = std::array<std::size_t, 256>;
    std::array<Counts, base::most_parallel_parts> counts{};
    crew.run([&](std::size_t worker) {
      const auto [begin, end] = share(worker);
      for (std::size_t i = begin; i < end; ++i) ++counts[worker][first_byte(slots_[i])];
    });
    Buckets sizes;
    for (std::size_t b = 0; b < 256; ++b) {
      for (std::size_t worker = 0; worker < workers; ++worker) sizes.of[b] += counts[worker][b];
    }
    sizes.bound();
    std::array<Counts, base::most_parallel_parts> next{};
    const Counts starts = sizes.starts();
    for (std::size_t b = sizes.low; b <= sizes.high; ++b) {
      std::size_t at = starts[b];
      for (std::size_t worker = 0; worker < workers; ++worker) {
        next[worker][b] = at;
        at += counts[worker][b];
      }
    }
    crew.run([&](std::size_t worker) {
      const auto [begin, end] = share(worker);
      for (std::size_t i = begin; i < end; ++i) {
        Pair& pair = pairs[next[worker][first_byte(slots_[i])]++];
        set_key(pair, slots_[i], 0);
        pair.index = static_cast<std::uint32_t>(i);
      }
    });

    for (std::size_t b = sizes.low; b <= sizes.high; ++b) {
      if (sizes.of[b] > 1) queue.push_back(Part{pairs + starts[b], sizes.of[b], 0, 0, 1});
    }
    PartQueue parts(queue, grain);
    crew.run([&](std::size_t worker) { sort_parts(parts, scratch_of(worker)); });

    // The pairs' order, read whole before any slot is written over them.
    crew.run([&](std::size_t worker) {
      const auto [begin, end] = share(worker);
      for (std::size_t i = begin; i < end; ++i) order[i] = pairs[i].index;
    });
    auto* const sorted = reinterpret_cast<unsigned char*>(pairs);
    crew.run([&](std::size_t worker) {
      const auto [begin, end] = share(worker);
      for (std::size_t i = begin; i < end; ++i) {
        std::memcpy(sorted + i * sizeof(Slot), &slots_[order[i]], sizeof(Slot));
      }
    });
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
  static void distribute(Pair* first, std::size_t count, std::size_t w, unsigned shift,
                         const Buckets& sizes, const Scratch& scratch) {
    std::array<std::size_t, 256> next = sizes.starts();
    const auto bucket = [w, shift](const Pair& p) { return (p.word(w) >> shift) & 0xFF; };
    if (count <= scratch.size) {
      for (std::size_t i = 0; i < count; ++i) scratch.pairs[next[bucket(first[i])]++] = first[i];
      std::memcpy(first, scratch.pairs, count * sizeof(Pair));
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

  // Pairs whose keys were equal: their names agree up to `depth`, unless one of them
  // ended inside the key (its zeros may match real NUL bytes). Reloads their keys from
  // `depth` and tells whether the radix passes go on; a comparison settles the rest.
  bool next_key(Pair* first, std::size_t count, std::size_t depth) const {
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
      compare_sort(first, count, key_start);
      return false;
    }
    if (past_radix) {
      compare_sort(first, count, depth);
      return false;
    }
    return true;
  }

  // The slots compared as they are.
  void compare_slots() {
    std::sort(list_.slots_.begin(), list_.slots_.end(), [&](const Slot& a, const Slot& b) {
      return std::string_view(name_data(a), a.size) < std::string_view(name_data(b), b.size);
    });
  }

  NamedValues& list_;
  Slot* slots_;
};

void NamedValues::sort_by_name() { Sorter(*this).sort(); }

}  // namespace names
