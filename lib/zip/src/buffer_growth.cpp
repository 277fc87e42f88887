#include "buffer_growth.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace zip {
namespace {

constexpr std::size_t huge_page_threshold = 4U << 20;

// Advice only: where the kernel declines, the buffer works the same with small pages.
void advise_huge_pages(std::string& buffer) {
  if (buffer.capacity() < huge_page_threshold) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + buffer.capacity()) & ~(page - 1);
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

base::Result<void, base::IoError> resize_buffer(std::string& buffer, std::size_t size) {
  try {
    if (size > buffer.capacity()) {
      buffer.reserve(size);
      advise_huge_pages(buffer);
    }
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return base::Unexpected(base::IoError(base::OsError(ENOMEM)));
  } catch (const std::length_error&) {
    return base::Unexpected(base::IoError(base::OsError(ENOMEM)));
  }
  return {};
}

}  // namespace zip
