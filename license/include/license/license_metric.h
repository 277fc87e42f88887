// LicenseMetric and MetricList: the named limits of a license.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_block_allocator.h"
#include "base/large_memory.h"

namespace license {

// Limit of a metric that has no limit; an integer 4294967295 and the float +inf give it.
inline constexpr std::uint32_t unlimited_metric_limit = 0xFFFFFFFFU;

// One metric; the name is a view into the MetricList that holds it.
struct LicenseMetric {
  std::string_view name;  // as written in the record; ASCII upper case in LicenseData
  std::uint32_t limit = 0;

  friend bool operator==(const LicenseMetric&, const LicenseMetric&) = default;
};

// The metrics of a license, which may number millions: each costs 12 bytes besides its
// name, and a name read from a record costs nothing more, because it stays a byte range
// of the record text that the list owns.
class MetricList {
 public:
  class Iterator;

  MetricList() = default;
  // Copies each name.
  MetricList(std::initializer_list<LicenseMetric> metrics);
  // Takes `source` over; the names added later may be byte ranges of it.
  explicit MetricList(base::LargeBuffer source);
  // A copy has a source of its own.
  MetricList(const MetricList& other);
  MetricList& operator=(const MetricList& other);
  MetricList(MetricList&&) noexcept = default;
  MetricList& operator=(MetricList&&) noexcept = default;
  ~MetricList() = default;

  // The source given at construction (empty if none). Its address stays put while the
  // list lives, moves included, so a parse of it may outlive a move of the list.
  std::string_view source() const;

  void reserve(std::size_t count) { slots_.reserve(count); }
  // A name that lies inside source() is kept as its range; any other name is copied.
  void push_back(std::string_view name, std::uint32_t limit);

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  LicenseMetric operator[](std::size_t i) const { return {name(slots_[i]), slots_[i].limit}; }
  Iterator begin() const;
  Iterator end() const;

  // Brings every name into ASCII upper case, in place.
  void to_ascii_upper();
  // Sorts by name alone, comparing bytes as unsigned numbers; a prefix comes first.
  void sort_by_name();

  friend bool operator==(const MetricList& a, const MetricList& b);

 private:
  // A name is source()[offset, offset + size) when offset < source().size(), and
  // copied_names_[offset - source().size(), ...) otherwise.
  struct Slot {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t limit;
  };

  std::size_t source_size() const { return source_.size(); }
  std::string_view name(const Slot& slot) const;
  char* name_bytes(const Slot& slot);

  base::LargeBuffer source_;
  std::string copied_names_;
  std::vector<Slot, base::LargeBlockAllocator<Slot>> slots_;
};

class MetricList::Iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = LicenseMetric;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = LicenseMetric;

  Iterator() = default;
  Iterator(const MetricList* list, std::size_t index) : list_(list), index_(index) {}

  LicenseMetric operator*() const { return (*list_)[index_]; }
  Iterator& operator++() {
    ++index_;
    // Sorted, the names lie all over the record text: asking for the one some steps
    // ahead lets the cache misses of a long walk overlap instead of queueing up.
    if (index_ + prefetch_distance < list_->size()) {
      __builtin_prefetch(list_->name(list_->slots_[index_ + prefetch_distance]).data());
    }
    return *this;
  }
  Iterator operator++(int) {
    Iterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const Iterator&, const Iterator&) = default;

 private:
  static constexpr std::size_t prefetch_distance = 16;

  const MetricList* list_ = nullptr;
  std::size_t index_ = 0;
};

inline std::string_view MetricList::name(const Slot& slot) const {
  const std::size_t in_source = source_size();
  if (slot.offset < in_source) return {source_.data() + slot.offset, slot.size};
  return {copied_names_.data() + (slot.offset - in_source), slot.size};
}

inline MetricList::Iterator MetricList::begin() const { return {this, 0}; }
inline MetricList::Iterator MetricList::end() const { return {this, slots_.size()}; }

}  // namespace license
