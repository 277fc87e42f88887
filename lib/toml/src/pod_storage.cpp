// Storage for PodVector: malloc for small blocks, private mappings for large ones.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "toml/pod_vector.h"

namespace toml::detail {
namespace {

// Fresh pages are what a large array costs most: each page fault is slow. Blocks from
// mapped_bytes on are mappings in whole huge pages (the kernel places such a mapping on a
// huge-page boundary). A growing array asks for huge pages, so one fault maps 2 MiB; it is
// written from start to end, so at most one huge page is partly unused.
constexpr std::size_t mapped_bytes = std::size_t{512} << 10;
constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

std::size_t mapping_size(std::size_t bytes) {
  return (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
}

// Advice is only a hint; its failure changes nothing.
void* map(std::size_t bytes) {
  void* p = ::mmap(nullptr, mapping_size(bytes), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void* map_huge(std::size_t bytes) {
  void* p = map(bytes);
  (void)::madvise(p, mapping_size(bytes), MADV_HUGEPAGE);
  return p;
}

}  // namespace

void* resize_storage(void* data, std::size_t old_bytes, std::size_t new_bytes,
                     std::size_t used_bytes) {
  if (new_bytes < mapped_bytes) {
    void* p = std::realloc(data, new_bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  if (old_bytes >= mapped_bytes) {
    void* p = ::mremap(data, mapping_size(old_bytes), mapping_size(new_bytes), MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
    (void)::madvise(p, mapping_size(new_bytes), MADV_HUGEPAGE);
    return p;
  }
  void* p = map_huge(new_bytes);
  if (used_bytes > 0) std::memcpy(p, data, used_bytes);
  std::free(data);
  return p;
}

void* allocate_zeroed_storage(std::size_t bytes) {
  if (bytes < mapped_bytes) {
    void* p = std::calloc(bytes, 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  if (bytes >= huge_page_bytes) return map_huge(bytes);
  // Too small to fill a huge page well: fault in just the bytes needed, with one call,
  // as the whole block is about to be written.
  void* p = map(bytes);
  (void)::madvise(p, bytes, MADV_POPULATE_WRITE);
  return p;
}

void release_storage(void* data, std::size_t bytes) noexcept {
  if (data == nullptr) return;
  if (bytes >= mapped_bytes) {
    (void)::munmap(data, mapping_size(bytes));
  } else {
    std::free(data);
  }
}

}  // namespace toml::detail
