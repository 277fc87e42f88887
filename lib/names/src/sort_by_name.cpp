#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/large_memory.h"
#include "base/swar.h"
#include "names/named_values.h"

namespace names {
namespace {

constexpr std::size_t word_bytes = sizeof(std::uint64_t);

// Room for `count` values of T in `block`, left unwritten: each is written before it is
// read.
template <class T>
T* room_for(base::LargeBuffer& block, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (!block.reserve(count * sizeof(T))) throw std::bad_alloc();
  return reinterpret_cast<T*>(block.data());
}

// The first `size` bytes at `bytes` (fewer than eight) as the high bytes of a big-endian
// word, zeros after them: loads that stay inside the bytes, and no call.
std::uint64_t partial_word(const char* bytes, std::size_t size) {
  if (size >= 4) {
    // Two overlapping halves; the bytes they share are the same in both.
    const std::uint64_t head = base::swar::load_big_endian<std::uint32_t>(bytes);
    const std::uint64_t tail = base::swar::load_big_endian<std::uint32_t>(bytes + size - 4);
    return head << 32 | tail << (8 * (8 - size));
  }
  if (size == 0) return 0;
  const auto byte_at = [bytes](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * (7 - i));
  };
  return byte_at(0) | byte_at(size / 2) | byte_at(size - 1);
}

}  // namespace

// A most-significant-byte radix sort of (key, slot index) pairs. A key holds sixteen bytes
// of a name big-endian, so that the passes read the pairs in order and not the names where
// they lie; the pairs whose names agree on them get the next sixteen. The parts still to
// be ordered wait on a work list, not on the call stack, so the stack it takes is the same
// for every list; the list holds at most 255 parts per byte of the radix. Small parts, and
// names that agree on all radix bytes, are finished by comparison. 10^6 names of 11 to 17
// bytes are sorted and laid out in 51 ms, where std::sort of the same keys takes 138 ms
// (best of 7, one CPU).
class NamedValues::Sorter {
 public:
  explicit Sorter(NamedValues& list) : list_(list), slots_(list.slots_.data()) {}

  void sort() {
    const std::size_t count = list_.slots_.size();
    if (count < 2) return;
    // A short list, of a few dozen names, is compared as it is: no pairs, no scratch, no
    // tables.
    if (count <= small_part || count > UINT32_MAX) return compare_slots();
    buckets_ = std::make_unique<Buckets>();
    count_first_bytes(count);
    if (names_bytes_ > UINT32_MAX) throw std::bad_alloc();
    // One block for the pairs and then the sorted names, which are written over the pairs
    // already read: the pairs start far enough in for a name never to reach one unread
    // (see lay_out), and a key's room is left past them.
    const std::uint64_t lead =
        (names_past_pairs_ + alignof(Pair) - 1) / alignof(Pair) * alignof(Pair);
    const std::uint64_t block_bytes = lead + std::uint64_t{count} * sizeof(Pair) + key_bytes;
    if (block_bytes > SIZE_MAX) throw std::bad_alloc();
    base::LargeBuffer block;
    char* const room = room_for<char>(block, static_cast<std::size_t>(block_bytes));
    pairs_ = reinterpret_cast<Pair*>(room + lead);
    const std::uint32_t largest = place_by_first_byte(count);
    {
      base::LargeBuffer scratch_block;
      scratch_size_ = std::min<std::size_t>(largest, std::max(count / scratch_share, small_part));
      scratch_ = room_for<Pair>(scratch_block, scratch_size_);
      work_.reserve(radix_bytes * 255 + 256);
      push_buckets(0, 0, 0);
      while (!work_.empty()) {
        const Part part = work_.back();
        work_.pop_back();
        sort_part(part);
      }
    }
    // The scratch is given back first, so that the sorted slots may take its pages.
    lay_out(count, block);
  }

 private:
  // A key and the index of its slot, 20 bytes with no padding.
  struct Pair {
    unsigned char key[2 * word_bytes];
    std::uint32_t index;

    std::uint64_t word(std::size_t w) const {
      std::uint64_t word;
      std::memcpy(&word, key + w * word_bytes, word_bytes);
      return word;
    }
    void set_word(std::size_t w, std::uint64_t word) {
      std::memcpy(key + w * word_bytes, &word, word_bytes);
    }
    // Byte k of the key, counting from its most significant byte.
    unsigned byte(std::size_t k) const {
      return static_cast<unsigned>(word(k / word_bytes) >>
                                   (8 * (word_bytes - 1 - k % word_bytes))) &
             0xFFU;
    }

    // Once sorted, a pair takes in what is left to know of its slot, and its index gives
    // way to the value. A name shorter than the key is the key's first bytes (keys are
    // reloaded only for longer names), and the key's last byte, zero past the name, takes
    // its size; a longer name's key gives way to where the name lies, marked by a last
    // byte that no such size has.
    void take_in(const Slot& slot) {
      if (slot.size < sizeof key) {
        set_word(1, word(1) | slot.size);
      } else {
        set_word(0, std::uint64_t{slot.offset} << 32 | slot.size);
        set_word(1, long_name_mark);
      }
      index = slot.value;
    }
    bool holds_short_name() const { return (word(1) & 0xFFU) != long_name_mark; }
    std::uint32_t short_name_size() const { return static_cast<std::uint32_t>(word(1) & 0xFFU); }
    Slot long_name() const {
      const std::uint64_t where = word(0);
      return {static_cast<std::uint32_t>(where >> 32), static_cast<std::uint32_t>(where), index};
    }
    static constexpr std::uint64_t long_name_mark = 0xFF;
  };
  static_assert(sizeof(Pair) == 20);
  static_assert(sizeof(Pair) >= sizeof(Slot));

  // pairs_[begin, begin + count): names that agree on their bytes before `byte`, whose
  // keys hold their bytes from `key_start` (`byte` lies in the key, or just past it).
  struct Part {
    std::uint32_t begin;
    std::uint32_t count;
    std::uint32_t byte;
    std::uint32_t key_start;
  };

  // The buckets of one byte: per value, how many pairs of a part have it, then where the
  // next one goes and where its bucket ends; kept off the stack. Only the values from
  // `low` to `high`, those met, are looked at, and the counts are left all zero for the
  // next part: a part of ten digits costs ten steps of each loop, not 256.
  struct Buckets {
    std::array<std::uint32_t, 256> counts{};
    std::array<std::uint32_t, 256> next{};
    std::array<std::uint32_t, 256> end{};
    unsigned low = 0;
    unsigned high = 0;

    template <class ByteOf>
    void count(std::size_t n, const ByteOf& byte_of) {
      low = 255;
      high = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = byte_of(i);
        ++counts[b];
        low = std::min(low, b);
        high = std::max(high, b);
      }
    }
    // Where each bucket starts, from `at` on.
    void start_at(std::uint32_t at) {
      for (unsigned b = low; b <= high; ++b) {
        next[b] = at;
        at += counts[b];
      }
    }
    void clear() { std::fill(counts.begin() + low, counts.begin() + high + 1, 0U); }
  };

  static constexpr std::size_t key_bytes = 2 * word_bytes;
  // Names are ordered by radix over their first 32 bytes; names that agree on them are
  // compared from there.
  static constexpr std::size_t radix_bytes = 2 * key_bytes;
  static constexpr std::size_t small_part = 48;
  // The scratch holds a quarter of the pairs at most (and no more than the largest bucket
  // of the first byte); larger parts are distributed in place.
  static constexpr std::size_t scratch_share = 4;
  static constexpr std::size_t prefetch_distance = 16;

  const char* name_data(const Slot& slot) const { return list_.name(slot).data(); }

  // The name's bytes [depth, depth + 16) as the pair's key, zeros past its end.
  void set_key(Pair& pair, const Slot& slot, std::size_t depth) const {
    const char* bytes = name_data(slot);
    for (std::size_t w = 0; w < 2; ++w) {
      const std::size_t at = depth + w * word_bytes;
      std::uint64_t word = 0;
      if (slot.size >= at + word_bytes) {
        word = base::swar::load_big_endian(bytes + at);
      } else if (slot.size > at) {
        word = partial_word(bytes + at, slot.size - at);
      }
      pair.set_word(w, word);
    }
  }

  unsigned first_byte(std::size_t i) const {
    const Slot& slot = slots_[i];
    return slot.size == 0 ? 0U : static_cast<unsigned char>(*name_data(slot));
  }

  // Counts the names by first byte, and sums up the room their bytes take: in all, and
  // beyond a pair's size each.
  void count_first_bytes(std::size_t count) {
    buckets_->count(count, [this](std::size_t i) {
      const std::uint64_t size = slots_[i].size;
      names_bytes_ += size;
      if (size > sizeof(Pair)) names_past_pairs_ += size - sizeof(Pair);
      return first_byte(i);
    });
  }

  // Builds each slot's pair straight into the bucket of its name's first byte, which
  // spares the first pass its distribution; returns the size of the largest bucket.
  std::uint32_t place_by_first_byte(std::size_t count) {
    Buckets& buckets = *buckets_;
    buckets.start_at(0);
    for (std::size_t i = 0; i < count; ++i) {
      Pair& pair = pairs_[buckets.next[first_byte(i)]++];
      set_key(pair, slots_[i], 0);
      pair.index = static_cast<std::uint32_t>(i);
    }
    return *std::max_element(buckets.counts.begin(), buckets.counts.end());
  }

  // The buckets of `byte` that buckets_ describes, from pairs_[begin] on: bucket 0 (names
  // that end there, or hold a NUL) is compared at once, the others go on the list.
  void push_buckets(std::uint32_t begin, std::uint32_t byte, std::uint32_t key_start) {
    Buckets& buckets = *buckets_;
    std::uint32_t at = begin;
    for (unsigned b = buckets.low; b <= buckets.high; ++b) {
      const std::uint32_t size = buckets.counts[b];
      if (size > 1 && b == 0) {
        compare_sort(pairs_ + at, size, key_start);
      } else if (size > 1) {
        work_.push_back(Part{at, size, byte + 1, key_start});
      }
      at += size;
    }
    buckets.clear();
  }

  void sort_part(Part part) {
    Pair* const first = pairs_ + part.begin;
    const std::size_t count = part.count;
    while (true) {
      if (count <= small_part) return insertion_sort(first, count, part.key_start);
      if (part.byte == part.key_start + key_bytes) {
        if (part.byte == radix_bytes) return compare_sort(first, count, part.key_start);
        reload_keys(first, count, part.byte);
        part.key_start = part.byte;
      }
      const std::size_t k = part.byte - part.key_start;
      Buckets& buckets = *buckets_;
      buckets.count(count, [first, k](std::size_t i) { return first[i].byte(k); });
      if (buckets.low != buckets.high) {
        distribute(first, count, k);
        return push_buckets(part.begin, part.byte, part.key_start);
      }
      // One bucket: every name has this byte. The bytes all keys share from here are
      // skipped in one pass, where a count per byte would take a pass each.
      const unsigned head = buckets.low;
      buckets.clear();
      if (head == 0) return compare_sort(first, count, part.key_start);
      part.byte = static_cast<std::uint32_t>(part.key_start + shared_key_bytes(first, count, k));
    }
  }

  // How many of the key bytes all pairs share (at least k + 1, at most 16); a shared NUL
  // byte ends the count, its bucket being settled by comparison.
  static std::size_t shared_key_bytes(const Pair* first, std::size_t count, std::size_t k) {
    std::size_t shared = k + 1;
    while (shared < key_bytes) {
      const std::size_t w = shared / word_bytes;
      const std::uint64_t head = first[0].word(w);
      std::uint64_t differing = 0;
      for (std::size_t i = 1; i < count; ++i) differing |= first[i].word(w) ^ head;
      // The bytes of this word before `shared` are known to agree.
      differing &= ~std::uint64_t{0} >> (8 * (shared % word_bytes));
      const std::size_t agree =
          differing == 0 ? word_bytes : static_cast<std::size_t>(__builtin_clzll(differing)) / 8;
      for (; shared < w * word_bytes + agree; ++shared) {
        if (first[0].byte(shared) == 0) return shared;
      }
      if (differing != 0) return shared;
    }
    return shared;
  }

  // Orders the part by key byte k into the buckets buckets_ describes: through the
  // scratch, which needs no swaps, when the part fits, else in place.
  void distribute(Pair* first, std::size_t count, std::size_t k) {
    Buckets& t = *buckets_;
    t.start_at(0);
    if (count <= scratch_size_) {
      for (std::size_t i = 0; i < count; ++i) scratch_[t.next[first[i].byte(k)]++] = first[i];
      std::memcpy(first, scratch_, count * sizeof(Pair));
      return;
    }
    for (unsigned b = t.low; b <= t.high; ++b) t.end[b] = t.next[b] + t.counts[b];
    for (unsigned b = t.low; b <= t.high; ++b) {
      while (t.next[b] < t.end[b]) {
        Pair held = first[t.next[b]];
        // Swaps each pair into its bucket until one that belongs to bucket b comes back.
        for (unsigned c = held.byte(k); c != b; c = held.byte(k)) {
          std::swap(held, first[t.next[c]++]);
        }
        first[t.next[b]++] = held;
      }
    }
  }

  // The keys of names that agree on their bytes before `depth`, reloaded from there. The
  // slots and names of a part lie far apart: asking for them ahead, the slot first and
  // its name once the slot has come, lets the misses overlap.
  void reload_keys(Pair* first, std::size_t count, std::size_t depth) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (i + 2 * prefetch_distance < count) {
        __builtin_prefetch(&slots_[first[i + 2 * prefetch_distance].index]);
      }
      if (i + prefetch_distance < count) {
        const Slot& ahead = slots_[first[i + prefetch_distance].index];
        __builtin_prefetch(name_data(ahead) + std::min<std::size_t>(depth, ahead.size));
      }
      set_key(first[i], slots_[first[i].index], depth);
    }
  }

  // Names that agree before `key_start`, in the order of their keys, then of their bytes
  // past the key. Zeros past a name's end never make its key greater than that of a name
  // it is a prefix of; equal keys with a name ending inside them make it the shorter one.
  bool less(const Pair& a, const Pair& b, std::size_t key_start) const {
    if (a.word(0) != b.word(0)) return a.word(0) < b.word(0);
    if (a.word(1) != b.word(1)) return a.word(1) < b.word(1);
    const Slot& x = slots_[a.index];
    const Slot& y = slots_[b.index];
    const std::size_t key_end = key_start + key_bytes;
    if (x.size <= key_end || y.size <= key_end) return x.size < y.size;
    // char_traits<char> orders bytes as unsigned.
    return std::string_view(name_data(x) + key_end, x.size - key_end) <
           std::string_view(name_data(y) + key_end, y.size - key_end);
  }

  void compare_sort(Pair* first, std::size_t count, std::size_t key_start) const {
    std::sort(first, first + count,
              [&](const Pair& a, const Pair& b) { return less(a, b, key_start); });
  }

  void insertion_sort(Pair* first, std::size_t count, std::size_t key_start) const {
    for (std::size_t i = 1; i < count; ++i) {
      const Pair held = first[i];
      std::size_t j = i;
      for (; j > 0 && less(held, first[j - 1], key_start); --j) first[j] = first[j - 1];
      first[j] = held;
    }
  }

  // The sorted list: its slots in the order of the pairs, and its names one after another
  // in that order in `block`, which becomes the list's source, so that a walk of the list
  // reads its names in order, not all over the old source. A summary of 10^6 metrics takes
  // 0.93 of the CPU time it took when only the slots were gathered and the walk read each
  // name where it lay (medians of 31 pairs, one CPU). Two steps, so that the sorted slots
  // take the place of the list's own and need no block of their own: each pair takes in
  // what is left to know of its slot, the one read of the slots all over the list; then
  // the pairs, read in order, give the names and the slots.
  void lay_out(std::size_t count, base::LargeBuffer& block) {
    for (std::size_t i = 0; i < count; ++i) {
      if (i + prefetch_distance < count)
        __builtin_prefetch(&slots_[pairs_[i + prefetch_distance].index]);
      pairs_[i].take_in(slots_[pairs_[i].index]);
    }
    block.set_size(write_names(count, block.data()));
    block.trim();
    list_.source_ = std::move(block);
    list_.copied_names_ = std::string();
    list_.names_only_ = true;
  }

  // From the pairs that took in their slots, the names one after another at `out` and the
  // sorted slots in the list's own. Name i is written once pair i is read: the names up to
  // it exceed 20 bytes each by no more than the pairs' lead in all, so it ends before pair
  // i + 1. A short name is copied from its key, a long one from where it lies, asked for
  // ahead so that the misses overlap. Returns the bytes of the names.
  std::uint32_t write_names(std::size_t count, char* const out) {
    Slot* const sorted = list_.slots_.data();
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (i + prefetch_distance < count) {
        const Pair& ahead = pairs_[i + prefetch_distance];
        if (!ahead.holds_short_name()) __builtin_prefetch(name_data(ahead.long_name()));
      }
      const Pair pair = pairs_[i];
      Slot slot;
      if (pair.holds_short_name()) {
        // The whole key: the next name goes over its bytes past this one, the size among them.
        base::swar::store_big_endian(out + at, pair.word(0));
        base::swar::store_big_endian(out + at + word_bytes, pair.word(1));
        slot = {at, pair.short_name_size(), pair.index};
      } else {
        const Slot where = pair.long_name();
        std::memcpy(out + at, name_data(where), where.size);
        slot = {at, where.size, where.value};
      }
      at += slot.size;
      sorted[i] = slot;
    }
    return at;
  }

  // The slots compared as they are.
  void compare_slots() {
    std::sort(list_.slots_.begin(), list_.slots_.end(), [&](const Slot& a, const Slot& b) {
      return std::string_view(name_data(a), a.size) < std::string_view(name_data(b), b.size);
    });
  }

  NamedValues& list_;
  Slot* slots_;
  Pair* pairs_ = nullptr;
  Pair* scratch_ = nullptr;
  std::size_t scratch_size_ = 0;
  std::uint64_t names_bytes_ = 0;       // of all the list's names
  std::uint64_t names_past_pairs_ = 0;  // the sum of their bytes beyond sizeof(Pair) each
  std::unique_ptr<Buckets> buckets_;
  std::vector<Part> work_;
};

void NamedValues::sort_by_name() { Sorter(*this).sort(); }

}  // namespace names
