#include "memory_advice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace zip {
namespace {

// madvise takes whole pages: the pages lying entirely inside the range.
void advise(void* data, std::size_t size, int advice) noexcept {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + size) & ~(page - 1);
  // Step from `data` rather than casting the rounded address back, so the pointer keeps its
  // provenance.
  if (last > first)
    (void)::madvise(static_cast<char*>(data) + (first - begin), last - first, advice);
}

}  // namespace

void prefault_for_writing(void* data, std::size_t size) noexcept {
  advise(data, size, MADV_POPULATE_WRITE);
}

void advise_huge_pages(void* data, std::size_t size) noexcept { advise(data, size, MADV_HUGEPAGE); }

}  // namespace zip
