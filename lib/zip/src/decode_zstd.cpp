// ZSTD_d_stableOutBuffer, exported by every build of libzstd 1.5.
#define ZSTD_STATIC_LINKING_ONLY  // NOLINT(readability-identifier-naming): libzstd's name
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "decoder.h"
#include "le_cursor.h"

namespace zip {
namespace {

struct FreeContext {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

base::IoError failure(std::size_t code) { return base::IoError::decode(ZSTD_getErrorName(code)); }

// The magic numbers a frame may start with: a Zstandard frame or a skippable one. The
// library also decodes the formats that came before the standard; their frames are
// refused before it sees them, as unknown data is.
constexpr std::uint32_t frame_magic = 0xFD2FB528;
constexpr std::uint32_t skippable_magic = 0x184D2A50;
constexpr std::uint32_t skippable_magic_mask = 0xFFFFFFF0;

// Holds the first bytes of a frame, taken from the input, until its magic number is known.
class FrameStart {
 public:
  static constexpr std::size_t length = 4;

  // Takes what is missing of the magic number from `input`; true once it is whole.
  bool take(ZSTD_inBuffer& input) {
    const std::size_t count = std::min(length - held_, input.size - input.pos);
    std::memcpy(bytes_.data() + held_, static_cast<const char*>(input.src) + input.pos, count);
    held_ += count;
    input.pos += count;
    return held_ == length;
  }

  bool allowed() const {
    const std::uint32_t magic = LeCursor(std::string_view(bytes_.data(), length)).u32();
    return magic == frame_magic || (magic & skippable_magic_mask) == skippable_magic;
  }

  // The bytes held, to be passed on to the library ahead of the rest of the input.
  ZSTD_inBuffer held() const { return {bytes_.data(), held_, 0}; }

  void clear() { held_ = 0; }

 private:
  std::array<char, length> bytes_{};
  std::size_t held_ = 0;
};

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
  FrameStart start;
  // The frame's magic number, once checked, still to be passed to the library.
  ZSTD_inBuffer magic{nullptr, 0, 0};
  bool ended = false;
  bool frame_done = false;
  bool frame_started = false;
  bool magic_checked = false;
  for (;;) {
    if (input.pos == input.size && !ended) {
      auto chunk = in.next();
      if (!chunk) return base::Unexpected(std::move(chunk).error());
      ended = chunk->empty();
      input = {chunk->data(), chunk->size(), 0};
    }
    if (!magic_checked) {
      // Data that ends inside a magic number goes to the library, which tells why.
      if (!start.take(input) && !ended) continue;
      if (start.held().size == FrameStart::length && !start.allowed()) {
        return base::Unexpected(
            base::IoError::decode(ZSTD_getErrorString(ZSTD_error_prefix_unknown)));
      }
      magic = start.held();
      magic_checked = true;
    }
    const bool draining = ended && input.pos == input.size && magic.pos == magic.size;
    if (draining && frame_done) return true;
    if (!draining && frame_done) {
      // More data after a complete frame: the next frame starts afresh.
      ZSTD_DCtx_reset(context.get(), ZSTD_reset_session_only);
      frame_done = false;
      frame_started = false;
      magic_checked = false;
      start.clear();
      continue;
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
    ZSTD_inBuffer& next = magic.pos < magic.size ? magic : input;
    const std::size_t hint = ZSTD_decompressStream(context.get(), &output, &next);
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
