// NameMap: entry name to index, an open-addressing table of indices (8 bytes a slot).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace zip {

// The names themselves stay where they are; `name_of(i)` gives the name of entry `i`
// both when building and when looking up.
class NameMap {
 public:
  // Maps the names of entries 0..count-1 in order; a later duplicate replaces an
  // earlier one.
  template <class NameOf>
  void build(std::size_t count, NameOf name_of) {
    slots_.assign(count == 0 ? 0 : std::bit_ceil(count * 2), 0);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view name = name_of(i);
      std::size_t slot = probe(name, name_of);
      slots_[slot] = i + 1;
    }
  }

  // The index last mapped to exactly `name`.
  template <class NameOf>
  std::optional<std::size_t> find(std::string_view name, NameOf name_of) const {
    if (slots_.empty()) return std::nullopt;
    const std::uint64_t held = slots_[probe(name, name_of)];
    if (held == 0) return std::nullopt;
    return static_cast<std::size_t>(held - 1);
  }

 private:
  // The slot that holds `name`, or the empty slot where it would go. The table is at
  // most half full, so an empty slot is always reached.
  template <class NameOf>
  std::size_t probe(std::string_view name, NameOf& name_of) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(name)&mask;
    while (slots_[slot] != 0 && name_of(static_cast<std::size_t>(slots_[slot] - 1)) != name) {
      slot = (slot + 1) & mask;
    }
    return slot;
  }

  std::vector<std::uint64_t> slots_;  // entry index + 1; 0 marks an empty slot
};

}  // namespace zip
