// ZSTD_createDCtx_advanced and ZSTD_customMem, exported by every build of libzstd 1.5.
#define ZSTD_STATIC_LINKING_ONLY  // NOLINT(readability-identifier-naming): libzstd's name
#include <zstd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "decoder.h"
#include "memory_advice.h"

namespace zip {
namespace {

struct FreeContext {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

base::IoError failure(std::size_t code) { return base::IoError::decode(ZSTD_getErrorName(code)); }

// Once an entry outgrows the frame's window, zstd decodes through a window buffer of
// its own (2 MiB and more). Filled page by page that is hundreds of page faults, which
// made zstd slower than DEFLATE on mid-sized entries; aligned to and advised for
// transparent huge pages, a large block takes a few.
constexpr std::size_t huge_page = std::size_t{2} << 20;

void* allocate(void*, std::size_t size) {
  if (size < huge_page / 2) return std::malloc(size);
  if (size > SIZE_MAX - huge_page) return nullptr;
  void* block = std::aligned_alloc(huge_page, (size + huge_page - 1) / huge_page * huge_page);
  if (block != nullptr) advise_huge_pages(block, size);
  return block;
}

void release(void*, void* block) { std::free(block); }

}  // namespace

// Every frame up to the end of the data (RFC 8878); the data must end between frames.
base::Result<void, base::IoError> decode_zstd(CompressedSource& in, OutputBuffer& out) {
  const std::unique_ptr<ZSTD_DCtx, FreeContext> context(
      ZSTD_createDCtx_advanced(ZSTD_customMem{allocate, release, nullptr}));
  if (!context) return base::Unexpected(base::IoError(base::OsError(ENOMEM)));
  ZSTD_inBuffer input{nullptr, 0, 0};
  bool ended = false;
  bool frame_done = false;
  for (;;) {
    if (input.pos == input.size && !ended) {
      auto chunk = in.next();
      if (!chunk) return base::Unexpected(std::move(chunk).error());
      ended = chunk->empty();
      input = {chunk->data(), chunk->size(), 0};
    }
    const bool draining = ended && input.pos == input.size;
    if (draining && frame_done) return {};
    if (!draining && frame_done) {
      // More data after a complete frame: the next frame starts afresh.
      ZSTD_DCtx_reset(context.get(), ZSTD_reset_session_only);
      frame_done = false;
    }
    auto space = out.space();
    if (!space) return base::Unexpected(std::move(space).error());
    ZSTD_outBuffer output{space->data(), space->size(), 0};
    const std::size_t hint = ZSTD_decompressStream(context.get(), &output, &input);
    if (ZSTD_isError(hint)) return base::Unexpected(failure(hint));
    out.commit(output.pos);
    if (hint == 0) frame_done = true;
    if (draining && !frame_done && output.pos == 0) {
      return base::Unexpected(base::IoError::decode("incomplete frame"));
    }
  }
}

}  // namespace zip
