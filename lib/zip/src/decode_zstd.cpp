// ZSTD_d_stableOutBuffer, exported by every build of libzstd 1.5.
#define ZSTD_STATIC_LINKING_ONLY  // NOLINT(readability-identifier-naming): libzstd's name
#include <zstd.h>
#include <zstd_errors.h>

#include <memory>

#include "decoder.h"

namespace zip {
namespace {

struct FreeContext {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

base::IoError failure(std::size_t code) { return base::IoError::decode(ZSTD_getErrorName(code)); }

// How the frames meet the entry buffer.
enum class Output {
  // Each frame is decoded straight into the buffer, which may not move or grow while
  // the frame lasts. zstd then keeps no window buffer of its own: that buffer is as
  // large as the frame's window (2 MiB at common levels, whatever the entry's size), and
  // filling it costs faults and a copy of the whole entry: 80 against 657 page faults and
  // 45.7 M against 48.7 M instructions for a run on an entry of 2.6 MB.
  InPlace,
  // zstd decodes through its own window buffer; the entry buffer grows as needed.
  Growing,
};

// True once every frame is decoded; false when a frame decoded in place did not fit in
// the room the buffer had at its start.
base::Result<bool, base::IoError> decode_frames(CompressedSource& in, OutputBuffer& out,
                                                Output mode) {
  const std::unique_ptr<ZSTD_DCtx, FreeContext> context(ZSTD_createDCtx());
  if (!context) return base::Unexpected(base::IoError(base::OsError(ENOMEM)));
  if (mode == Output::InPlace) {
    const std::size_t set = ZSTD_DCtx_setParameter(context.get(), ZSTD_d_stableOutBuffer, 1);
    if (ZSTD_isError(set)) return base::Unexpected(failure(set));
  }
  ZSTD_inBuffer input{nullptr, 0, 0};
  ZSTD_outBuffer output{nullptr, 0, 0};
  bool ended = false;
  bool frame_done = false;
  bool frame_started = false;
  for (;;) {
    if (input.pos == input.size && !ended) {
      auto chunk = in.next();
      if (!chunk) return base::Unexpected(std::move(chunk).error());
      ended = chunk->empty();
      input = {chunk->data(), chunk->size(), 0};
    }
    const bool draining = ended && input.pos == input.size;
    if (draining && frame_done) return true;
    if (!draining && frame_done) {
      // More data after a complete frame: the next frame starts afresh.
      ZSTD_DCtx_reset(context.get(), ZSTD_reset_session_only);
      frame_done = false;
      frame_started = false;
    }
    if (mode == Output::Growing || !frame_started) {
      auto space = out.space();
      if (!space) return base::Unexpected(std::move(space).error());
      output = {space->data(), space->size(), 0};
      frame_started = true;
    } else if (output.pos == output.size) {
      return false;
    }
    const std::size_t before = output.pos;
    const std::size_t hint = ZSTD_decompressStream(context.get(), &output, &input);
    if (ZSTD_isError(hint)) {
      if (mode == Output::InPlace && ZSTD_getErrorCode(hint) == ZSTD_error_dstSize_tooSmall) {
        return false;
      }
      return base::Unexpected(failure(hint));
    }
    out.commit(output.pos - before);
    if (hint == 0) frame_done = true;
    if (draining && !frame_done && output.pos == before) {
      return base::Unexpected(base::IoError::decode("incomplete frame"));
    }
  }
}

}  // namespace

// Every frame up to the end of the data (RFC 8878); the data must end between frames.
// The buffer holds the declared size, so the frames are decoded in place; an entry
// larger than declared is decoded once more from the start into a growing buffer.
base::Result<void, base::IoError> decode_zstd(CompressedSource& in, OutputBuffer& out) {
  auto fitted = decode_frames(in, out, Output::InPlace);
  if (!fitted) return base::Unexpected(std::move(fitted).error());
  if (*fitted) return {};
  in.rewind();
  out.clear();
  auto grown = decode_frames(in, out, Output::Growing);
  if (!grown) return base::Unexpected(std::move(grown).error());
  return {};
}

}  // namespace zip
