// NameIndex: the names of the central directory as 32-bit hashes in directory order,
// each beside the offset of its header: 8 bytes an entry, the names themselves left in
// the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/hash.h"
#include "base/large_memory.h"

namespace zip {

class NameIndex {
 public:
  // 32 bits of the hash are enough: a collision only costs one more header read at
  // lookup.
  static std::uint32_t hash(std::string_view name) {
    return static_cast<std::uint32_t>(base::hash_bytes(name, 0));
  }

  // `base` is the offset of the first header; offsets are kept relative to it, in 32
  // bits while they fit (directories of up to 4 GiB).
  explicit NameIndex(std::uint64_t base = 0) : base_(base) {}

  // Makes room for `count` entries, mapped in advance: filling the index page by page
  // costs one fault per page (65,536 entries: 37 against 163 page faults for the run).
  void reserve(std::size_t count) {
    hashes_.reserve(count);
    near_.reserve(count);
    base::prefault_for_writing(hashes_.data(), count * sizeof(std::uint32_t));
    base::prefault_for_writing(near_.data(), count * sizeof(std::uint32_t));
  }

  void add(std::string_view name, std::uint64_t header_offset) {
    hashes_.push_back(hash(name));
    const std::uint64_t relative = header_offset - base_;
    if (far_.empty() && relative <= UINT32_MAX) {
      near_.push_back(static_cast<std::uint32_t>(relative));
      return;
    }
    if (far_.empty()) {
      far_.assign(near_.begin(), near_.end());
      near_ = {};
    }
    far_.push_back(relative);
  }

  std::size_t size() const { return hashes_.size(); }

  // The position of the last entry before `end` whose name hashes like `name`; such
  // an entry is only a candidate, its name must still be compared.
  std::optional<std::size_t> last_candidate(std::string_view name, std::size_t end) const {
    const std::uint32_t wanted = hash(name);
    for (std::size_t i = end; i-- > 0;) {
      if (hashes_[i] == wanted) return i;
    }
    return std::nullopt;
  }

  std::uint64_t header_offset(std::size_t position) const {
    return base_ + (far_.empty() ? near_[position] : far_[position]);
  }

 private:
  std::uint64_t base_;
  std::vector<std::uint32_t> hashes_;
  std::vector<std::uint32_t> near_;
  std::vector<std::uint64_t> far_;  // all offsets, once one needs more than 32 bits
};

}  // namespace zip
