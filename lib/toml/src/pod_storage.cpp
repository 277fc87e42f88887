// Storage for PodVector: malloc for small blocks, private mappings for large ones.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "toml/pod_vector.h"

namespace toml::detail {
namespace {

// Mappings are whole huge pages: the kernel places such a mapping on a huge-page boundary,
// and one fault then maps 2 MiB instead of 4 KiB (page faults dominate the cost of a
// fresh large array). Large arrays are written from start to end, so at most one huge
// page is partly unused; blocks from a quarter of a huge page on are mapped.
constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;
constexpr std::size_t mapped_bytes = huge_page_bytes / 4;

std::size_t mapping_size(std::size_t bytes) {
  return (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
}

// The advice is only a hint; its failure changes nothing.
void* advise(void* p, std::size_t bytes) {
  (void)::madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

void* map(std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return advise(p, bytes);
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
    return advise(p, mapping_size(new_bytes));
  }
  void* p = map(mapping_size(new_bytes));
  if (used_bytes > 0) std::memcpy(p, data, used_bytes);
  std::free(data);
  return p;
}

void release_storage(void* data, std::size_t bytes) noexcept {
  if (data == nullptr) return;
  if (bytes >= mapped_bytes) {
    ::munmap(data, mapping_size(bytes));
  } else {
    std::free(data);
  }
}

}  // namespace toml::detail
