// NameIndex: the names of the central directory as 16-bit tags of their hashes, in
// directory order, and the offset of every `stride`-th header: 2 bytes and an eighth an
// entry, the names and the other offsets left in the file. A lookup walks back, stride by
// stride, only the strides that hold a candidate, each at most once.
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
  // The memory the walk fills is what a large directory costs most: on 65,536 entries
  // the run takes 0.78 of the CPU time it takes with 32-bit hashes and every offset (8
  // bytes an entry). A tag matches another name in 65,536 only by chance, and a stride
  // is one read of a few KiB.
  static constexpr std::size_t stride = 64;
  using Tag = std::uint16_t;

  static Tag tag(std::string_view name) {
    return static_cast<Tag>(base::hash_bytes(name, 0) >> 48);
  }

  // Makes room for `count` entries, mapped in advance: filling the index page by page
  // costs one fault per page (65,536 entries: 37 against 68 page faults for the run).
  void reserve(std::size_t count) {
    tags_.reserve(count);
    strides_.reserve(count / stride + 1);
    base::prefault_for_writing(tags_.data(), count * sizeof(Tag));
  }

  // Adds the next header of the directory, found at `header_offset`.
  void add(std::string_view name, std::uint64_t header_offset) {
    if (tags_.size() % stride == 0) strides_.push_back(header_offset);
    tags_.push_back(tag(name));
  }

  std::size_t size() const { return tags_.size(); }

  // Positions [first, end) of the directory, the first one's header at `offset`; the
  // headers of the stride that follows start at `next_offset`, if there is one.
  struct Stride {
    std::size_t first = 0;
    std::size_t end = 0;
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> next_offset;
  };

  // The stride holding the last entry before `end` tagged `wanted`, from its first
  // position up to and including that entry; none when no entry is.
  std::optional<Stride> last_stride_with(Tag wanted, std::size_t end) const {
    for (std::size_t i = end; i-- > 0;) {
      if (tags_[i] != wanted) continue;
      const std::size_t kept = i / stride;
      Stride found{kept * stride, i + 1, strides_[kept], std::nullopt};
      if (kept + 1 < strides_.size()) found.next_offset = strides_[kept + 1];
      return found;
    }
    return std::nullopt;
  }

  // True when the entry at `position` is tagged `wanted`: a candidate, whose name must
  // still be compared.
  bool is_candidate(std::size_t position, Tag wanted) const { return tags_[position] == wanted; }

 private:
  std::vector<Tag> tags_;
  std::vector<std::uint64_t> strides_;  // the offsets of headers 0, stride, 2 * stride...
};

}  // namespace zip
