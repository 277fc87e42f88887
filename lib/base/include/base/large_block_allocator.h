// LargeBlockAllocator: an allocator that maps large arrays in huge pages.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace base {

// Blocks from half a megabyte on are private anonymous mappings advised for transparent
// huge pages, so that filling a fresh array of millions of elements takes a few hundred
// page faults instead of tens of thousands; smaller blocks come from std::allocator.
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
    const std::size_t bytes = n * sizeof(T);
    if (bytes < mapped_bytes) return std::allocator<T>().allocate(n);
    void* p = ::mmap(nullptr, mapping_size(bytes), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Only a hint: without huge pages the mapping works the same.
    (void)::madvise(p, mapping_size(bytes), MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }

  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < mapped_bytes) {
      std::allocator<T>().deallocate(p, n);
    } else {
      ::munmap(p, mapping_size(bytes));
    }
  }

  template <class U>
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator<U>&) noexcept {
    return true;
  }

 private:
  static constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;
  static constexpr std::size_t mapped_bytes = huge_page_bytes / 4;
  static constexpr std::size_t max_elements = (~std::size_t{0} - huge_page_bytes) / sizeof(T);

  static std::size_t mapping_size(std::size_t bytes) {
    return (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
  }
};

}  // namespace base
