// Large blocks of memory: the one place that maps, grows, releases, advises and prefaults
// memory. Every other component asks here and never calls mmap or madvise itself.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/os_error.h"
#include "base/result.h"

namespace base {

// Blocks from this size on are mappings of their own: 2 MiB-aligned, a whole number of
// 2 MiB long, advised for transparent huge pages. Smaller blocks come from malloc. A
// released mapping keeps its pages for the blocks asked for after it (see large_memory.cpp),
// so these functions are for one thread, the tool's.
inline constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;
inline constexpr std::size_t large_block_threshold = std::size_t{512} << 10;

// The raw interface, for allocators and containers of their own. Every function reports
// a failure as a null pointer and nothing else; the caller turns it into its own
// convention (an error value, or std::bad_alloc for an allocator). Sizes in bytes; a
// block is released with the size it was last given.

// A block whose bytes are undefined until written; untouched pages cost nothing.
void* allocate_block(std::size_t bytes) noexcept;
// The same, every byte zero.
void* allocate_zeroed_block(std::size_t bytes) noexcept;
// The block moved to `new_bytes`, keeping its first `used_bytes`; on failure the old block
// is untouched and still owned by the caller. A mapped block grows without copying.
void* resize_block(void* block, std::size_t old_bytes, std::size_t new_bytes,
                   std::size_t used_bytes) noexcept;
void release_block(void* block, std::size_t bytes) noexcept;

// Maps the pages inside [data, data + bytes) now, ready for writing: one call instead of
// a page fault per page, for memory that is about to be filled whole. Only advice.
void prefault_for_writing(void* data, std::size_t bytes) noexcept;

// A growable byte buffer in a large block: the bytes [0, size) are written ones, the rest
// of the capacity is reserved but untouched. Move-only; releases its block.
class LargeBuffer {
 public:
  LargeBuffer() noexcept = default;
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;
  ~LargeBuffer();

  // A buffer holding a copy of `text`; ENOMEM on failure.
  static Result<LargeBuffer, OsError> copy_of(std::string_view text);

  // Room for at least `capacity` bytes, the written ones kept. Fails with ENOMEM and
  // leaves the buffer as it was.
  Result<void, OsError> reserve(std::size_t capacity);

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  std::string_view view() const noexcept { return {data_, size_}; }

  // Declares the first `size` bytes written; `size` is at most the capacity.
  void set_size(std::size_t size) noexcept;
  // Gives back the whole 2 MiB pages of a mapped block that lie past the size, in place:
  // the bytes keep their address. A block of malloc keeps its room.
  void trim() noexcept;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace base
