// NamedValues: a list of names with 32-bit values, for lists of millions, whose names
// stay byte ranges of the text they were read from.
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

namespace names {

// One element; the name is a view into the NamedValues that holds it.
struct NamedValue {
  std::string_view name;
  std::uint32_t value = 0;

  friend bool operator==(const NamedValue&, const NamedValue&) = default;
};

// Each element costs 12 bytes besides its name, and a name that lies inside the source
// text, which the list owns, costs nothing more. Names may repeat.
class NamedValues {
 public:
  class Iterator;

  NamedValues() = default;
  // Copies each name.
  NamedValues(std::initializer_list<NamedValue> values);
  // Takes `source` over; the names added later may be byte ranges of it.
  explicit NamedValues(base::LargeBuffer source);
  // A copy has a source of its own; throws std::bad_alloc when there is no room for it.
  NamedValues(const NamedValues& other);
  NamedValues& operator=(const NamedValues& other);
  NamedValues(NamedValues&&) noexcept = default;
  NamedValues& operator=(NamedValues&&) noexcept = default;
  ~NamedValues() = default;

  // The source given at construction (empty if none), until pack_names or sort_by_name
  // changes it. Its address stays put while the list lives, moves included, so a parse of
  // it may outlive a move of the list.
  std::string_view source() const { return source_.view(); }

  void reserve(std::size_t count) { slots_.reserve(count); }
  // A name that lies inside source() is kept as its range; any other name is copied.
  void push_back(std::string_view name, std::uint32_t value) {
    Slot slot;
    if (slot_in_source(name, value, slot)) {
      slots_.push_back(slot);
    } else {
      push_back_copy(name, value);
    }
  }

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  NamedValue operator[](std::size_t i) const { return {name(slots_[i]), slots_[i].value}; }
  Iterator begin() const;
  Iterator end() const;

  // Moves the names that lie in the source to its front, one after another in the order
  // of the list, and gives back the room past them, when they lie there in that order
  // without overlapping (as the keys read from a text do); otherwise nothing changes. The
  // source's other bytes are gone after it, and so are the views of it.
  void pack_names();
  // Brings every name into ASCII upper case, in place.
  void to_ascii_upper();
  // Sorts by name alone, comparing bytes as unsigned numbers, a prefix first; the order
  // of equal names is unspecified. A list of more than a few dozen names then holds its
  // names one after another in its order, in a source of its own that replaces the old
  // one (whose views are gone after it, as after pack_names); throws std::bad_alloc when
  // there is no room for them.
  void sort_by_name();

  friend bool operator==(const NamedValues& a, const NamedValues& b);

 private:
  // A name is source()[offset, offset + size) when offset < source().size(), and
  // copied_names_[offset - source().size(), ...) otherwise.
  struct Slot {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t value;
  };
  class Sorter;  // sort_by_name's working state, in its own source file

  // The one decoding of a slot: where its name's bytes start. `Self` is NamedValues, for
  // writing them, or const NamedValues.
  template <class Self>
  static auto name_bytes(Self& self, const Slot& slot) {
    const std::size_t in_source = self.source_.size();
    if (slot.offset < in_source) return self.source_.data() + slot.offset;
    return self.copied_names_.data() + (slot.offset - in_source);
  }
  std::string_view name(const Slot& slot) const { return {name_bytes(*this, slot), slot.size}; }
  // The slot of `name` when it is a range of the source.
  bool slot_in_source(std::string_view name, std::uint32_t value, Slot& slot) const {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(name.data()) -
                              reinterpret_cast<std::uintptr_t>(source_.data());
    if (name.empty() || at >= source_.size() || name.size() > source_.size() - at ||
        at + name.size() > UINT32_MAX) {
      return false;
    }
    slot = {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(name.size()), value};
    return true;
  }
  // push_back of an empty name or of one outside the source.
  void push_back_copy(std::string_view name, std::uint32_t value);

  base::LargeBuffer source_;
  std::string copied_names_;
  bool names_only_ = false;  // the source holds nothing but names (packed)
  std::vector<Slot, base::LargeBlockAllocator<Slot>> slots_;
};

class NamedValues::Iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = NamedValue;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = NamedValue;

  Iterator() = default;
  Iterator(const NamedValues* list, std::size_t index) : list_(list), index_(index) {}

  NamedValue operator*() const { return (*list_)[index_]; }
  Iterator& operator++() {
    ++index_;
    return *this;
  }
  Iterator operator++(int) {
    Iterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const Iterator&, const Iterator&) = default;

 private:
  const NamedValues* list_ = nullptr;
  std::size_t index_ = 0;
};

inline NamedValues::Iterator NamedValues::begin() const { return {this, 0}; }
inline NamedValues::Iterator NamedValues::end() const { return {this, slots_.size()}; }

}  // namespace names
