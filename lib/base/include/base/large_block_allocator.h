// LargeBlockAllocator: a standard allocator over the large-memory facility, for
// std::vector and the like.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "base/large_memory.h"

namespace base {

// Blocks from large_block_threshold on are huge-page mappings (see large_memory.h).
// Stateless: every instance can free what any other allocated. Throws std::bad_alloc
// like std::allocator.
template <class T>
class LargeBlockAllocator {
 public:
  using value_type = T;
  using is_always_equal = std::true_type;

  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}  // NOLINT: rebinding

  T* allocate(std::size_t n) {
    if (n > max_elements) throw std::bad_array_new_length();
    void* block = allocate_block(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  void deallocate(T* p, std::size_t n) noexcept { release_block(p, n * sizeof(T)); }

  template <class U>
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator<U>&) noexcept {
    return true;
  }

 private:
  static constexpr std::size_t max_elements = (~std::size_t{0} - huge_page_bytes) / sizeof(T);
};

}  // namespace base
