/*
 * Grows the entry buffer. It reserves before resizing so that a new allocation of at least 4 MiB
 * can be advised toward huge pages, and allocation failures become ENOMEM.
 */
#include "buffer_growth.h"

#include <cerrno>
#include <new>
#include <stdexcept>

#include "memory_advice.h"

namespace zip {
namespace {

constexpr std::size_t huge_page_threshold = 4U << 20;

}  // namespace

base::Result<void, base::IoError> resize_buffer(std::string& buffer, std::size_t size) {
  try {
    // Only real growth advises; shrinking, or growing within capacity, keeps the allocation.
    if (size > buffer.capacity()) {
      buffer.reserve(size);
      if (buffer.capacity() >= huge_page_threshold)
        advise_huge_pages(buffer.data(), buffer.capacity());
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
