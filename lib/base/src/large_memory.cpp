#include "base/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
void* map_fresh(std::size_t length) noexcept {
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

// Released mappings, kept with their pages for the next block, so that the phases of a run
// hand memory on instead of each taking fresh pages while the last phase's sit idle: the
// compressed entry and each outgrown key index become the table's rows and the next index,
// the last index the list's slots, the text's unused end and the rows the sort's pairs and
// scratch. A fresh page costs a fault and the kernel's zeroing; a run on 10^6 metrics
// touches 52.3 MB of fresh memory against 92.1 MB when each block is given back at once
// (minor faults in 4 KiB pages). The tool runs on one thread, and so does this table.
struct Spare {
  char* start = nullptr;
  std::size_t length = 0;  // a multiple of 2 MiB; 0: the place is free
};
constexpr std::size_t spare_places = 8;
constinit std::array<Spare, spare_places> spares{};  // the facility's one state

void drop_spares() noexcept {
  for (Spare& spare : spares) {
    if (spare.length > 0) (void)::munmap(spare.start, spare.length);
    spare = {};
  }
}

// A fresh mapping; when the address space is short, the kept pages are given back first.
void* map_aligned(std::size_t length) noexcept {
  void* block = map_fresh(length);
  if (block == nullptr) {
    drop_spares();
    block = map_fresh(length);
  }
  return block;
}

// Moves the pages of [from, from + length) to `to`, inside a mapping of its own, leaving
// no mapping behind. A block may be made of pieces of several mappings, which some kernels
// move only one at a time: then 2 MiB at a time, each inside one mapping (every piece is a
// whole number of 2 MiB, aligned so), and back again if one of them cannot move.
bool move_pages(char* from, std::size_t length, char* to) noexcept {
  if (::mremap(from, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED) return true;
  for (std::size_t done = 0; done < length; done += huge_page_bytes) {
    if (::mremap(from + done, huge_page_bytes, huge_page_bytes, MREMAP_MAYMOVE | MREMAP_FIXED,
                 to + done) != MAP_FAILED) {
      continue;
    }
    for (std::size_t back = 0; back < done; back += huge_page_bytes) {
      (void)::mremap(to + back, huge_page_bytes, huge_page_bytes, MREMAP_MAYMOVE | MREMAP_FIXED,
                     from + back);
    }
    return false;
  }
  return true;
}

// Keeps a mapping of `length` bytes at `start`; the smallest one goes when every place is
// taken.
void keep_spare(char* start, std::size_t length) noexcept {
  Spare* smallest = &spares[0];
  for (Spare& spare : spares) {
    if (spare.length < smallest->length) smallest = &spare;
  }
  if (smallest->length >= length) {
    (void)::munmap(start, length);
    return;
  }
  if (smallest->length > 0) (void)::munmap(smallest->start, smallest->length);
  *smallest = {start, length};
}

// Moves kept pages into [at, at + length) of a fresh mapping, the last kept first, each
// piece taken from the end of its mapping; what is not covered stays fresh. Returns how
// many bytes from `at` on hold kept pages.
std::size_t fill_from_spares(char* at, std::size_t length) noexcept {
  std::size_t filled = 0;
  for (std::size_t i = spare_places; i > 0 && filled < length; --i) {
    Spare& spare = spares[i - 1];
    if (spare.length == 0) continue;
    const std::size_t piece = std::min(spare.length, length - filled);
    char* const from = spare.start + (spare.length - piece);
    if (!move_pages(from, piece, at + filled)) break;
    spare.length -= piece;
    if (spare.length == 0) spare = {};
    filled += piece;
  }
  return filled;
}

// A block of `length`: a kept mapping large enough serves in place; otherwise a fresh one
// takes in whatever pages are kept. `reused` is how many bytes from its start are kept
// pages, which hold old bytes.
void* map_reusing(std::size_t length, std::size_t& reused) noexcept {
  Spare* best = nullptr;
  for (Spare& spare : spares) {
    if (spare.length >= length && (best == nullptr || spare.length < best->length)) best = &spare;
  }
  if (best != nullptr) {
    char* const start = best->start;
    best->start += length;
    best->length -= length;
    if (best->length == 0) *best = {};
    reused = length;
    return start;
  }
  void* block = map_aligned(length);
  reused = block == nullptr ? 0 : fill_from_spares(static_cast<char*>(block), length);
  return block;
}

void* malloc_block(std::size_t bytes) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }

}  // namespace

void* allocate_block(std::size_t bytes) noexcept {
  std::size_t reused = 0;
  return is_mapped(bytes) ? map_reusing(mapping_length(bytes), reused) : malloc_block(bytes);
}

void* allocate_zeroed_block(std::size_t bytes) noexcept {
  if (!is_mapped(bytes)) return std::calloc(bytes == 0 ? 1 : bytes, 1);
  // Fresh pages are zero already; kept ones are cleared as far as the caller will use
  // them, the pages it would have faulted in anyway.
  std::size_t reused = 0;
  void* block = map_reusing(mapping_length(bytes), reused);
  if (block != nullptr) std::memset(block, 0, std::min(reused, bytes));
  return block;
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
      keep_spare(static_cast<char*>(block) + new_length, old_length - new_length);
      return block;
    }
    // The pages move into a fresh aligned range instead of being copied, and kept pages
    // fill the room past them.
    void* target = map_aligned(new_length);
    if (target == nullptr) return nullptr;
    char* const moved = static_cast<char*>(target);
    if (!move_pages(static_cast<char*>(block), old_length, moved)) {
      (void)::munmap(target, new_length);
      return nullptr;
    }
    fill_from_spares(moved + old_length, new_length - old_length);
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
    keep_spare(static_cast<char*>(block), mapping_length(bytes));
  } else {
    std::free(block);
  }
}

void prefault_for_writing(void* data, std::size_t bytes) noexcept {
  // madvise takes whole pages: those lying entirely inside the range. getpagesize reads
  // the size the kernel passed at start-up, where sysconf's table of names cost a short
  // run a page fault of its own.
  const auto page = static_cast<std::uintptr_t>(::getpagesize());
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
