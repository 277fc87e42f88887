#include "base/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace base {
namespace {

// Why large blocks are mapped this way: a page fault is dear, so fresh memory is dear in
// 4 KiB pages. Filling a block of 512 KiB, the threshold, takes 108 µs in a 2 MiB-aligned
// huge page against 237 µs in 4 KiB pages (best of 30, one CPU): from there huge pages
// win by twice; below it the rounding to 2 MiB would waste more than it saves.
bool is_mapped(std::size_t bytes) { return bytes >= large_block_threshold; }

// Rounded up to whole huge pages; a size too close to SIZE_MAX to round gives SIZE_MAX, a
// length that map_aligned refuses, rather than wrapping around to a small one.
std::size_t mapping_length(std::size_t bytes) {
  if (bytes > SIZE_MAX - (huge_page_bytes - 1)) return SIZE_MAX;
  return (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
}

// A private anonymous mapping of `length` (a multiple of 2 MiB) starting on a 2 MiB
// boundary: a larger mapping trimmed at both ends, as mmap only promises page alignment.
void* map_aligned(std::size_t length) noexcept {
  if (length > SIZE_MAX - huge_page_bytes) return nullptr;
  const std::size_t reserved = length + huge_page_bytes;
  void* raw = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* start = static_cast<char*>(raw);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t head =
      (huge_page_bytes - (address & (huge_page_bytes - 1))) & (huge_page_bytes - 1);
  if (head > 0) (void)::munmap(start, head);
  const std::size_t tail = reserved - head - length;
  if (tail > 0) (void)::munmap(start + head + length, tail);
  // Only a hint: without huge pages the mapping works the same.
  (void)::madvise(start + head, length, MADV_HUGEPAGE);
  return start + head;
}

void* malloc_block(std::size_t bytes) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }

}  // namespace

void* allocate_block(std::size_t bytes) noexcept {
  return is_mapped(bytes) ? map_aligned(mapping_length(bytes)) : malloc_block(bytes);
}

void* allocate_zeroed_block(std::size_t bytes) noexcept {
  // Fresh anonymous mappings are zero already.
  return is_mapped(bytes) ? map_aligned(mapping_length(bytes))
                          : std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void* resize_block(void* block, std::size_t old_bytes, std::size_t new_bytes,
                   std::size_t used_bytes) noexcept {
  if (block == nullptr) return allocate_block(new_bytes);
  if (used_bytes > new_bytes) used_bytes = new_bytes;
  if (!is_mapped(old_bytes) && !is_mapped(new_bytes)) {
    return std::realloc(block, new_bytes == 0 ? 1 : new_bytes);
  }
  if (is_mapped(old_bytes) && is_mapped(new_bytes)) {
    const std::size_t old_length = mapping_length(old_bytes);
    const std::size_t new_length = mapping_length(new_bytes);
    if (new_length == old_length) return block;
    if (new_length < old_length) {
      (void)::munmap(static_cast<char*>(block) + new_length, old_length - new_length);
      return block;
    }
    // The pages move into a fresh aligned range instead of being copied.
    void* target = map_aligned(new_length);
    if (target == nullptr) return nullptr;
    void* moved = ::mremap(block, old_length, new_length, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
      (void)::munmap(target, new_length);
      return nullptr;
    }
    return moved;
  }
  void* fresh = allocate_block(new_bytes);
  if (fresh == nullptr) return nullptr;
  if (used_bytes > 0) std::memcpy(fresh, block, used_bytes);
  release_block(block, old_bytes);
  return fresh;
}

void release_block(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (is_mapped(bytes)) {
    (void)::munmap(block, mapping_length(bytes));
  } else {
    std::free(block);
  }
}

void prefault_for_writing(void* data, std::size_t bytes) noexcept {
  // madvise takes whole pages: those lying entirely inside the range.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  // Step from `data` rather than casting the rounded address back, so the pointer keeps
  // its provenance.
  if (last > first) {
    (void)::madvise(static_cast<char*>(data) + (first - begin), last - first, MADV_POPULATE_WRITE);
  }
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
  if (this != &other) {
    release_block(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

LargeBuffer::~LargeBuffer() { release_block(data_, capacity_); }

Result<LargeBuffer, OsError> LargeBuffer::copy_of(std::string_view text) {
  LargeBuffer copy;
  if (auto reserved = copy.reserve(text.size()); !reserved) return Unexpected(reserved.error());
  if (!text.empty()) std::memcpy(copy.data_, text.data(), text.size());
  copy.size_ = text.size();
  return copy;
}

Result<void, OsError> LargeBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_ && data_ != nullptr) return {};
  void* grown = resize_block(data_, capacity_, capacity, size_);
  if (grown == nullptr) return Unexpected(OsError(ENOMEM));
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return {};
}

void LargeBuffer::set_size(std::size_t size) noexcept {
  size_ = size <= capacity_ ? size : capacity_;
}

void LargeBuffer::trim() noexcept {
  // A mapped block stays one, so that it shrinks in place and is released as a mapping.
  const std::size_t kept = size_ > large_block_threshold ? size_ : large_block_threshold;
  if (data_ == nullptr || !is_mapped(capacity_) || kept >= capacity_) return;
  data_ = static_cast<char*>(resize_block(data_, capacity_, kept, size_));
  capacity_ = kept;
}

}  // namespace base
