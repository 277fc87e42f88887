/*
 * Decodes a single bzip2 stream with libbz2: decode_bzip2 initializes a Bzip2Stream and hands it,
 * with the source and the buffer, to pump_stream. init must succeed before step is used, and
 * ready_ records that success so the destructor ends only an initialized stream. Each step reports
 * how many bytes it produced and whether the stream ended. Any libbz2 code other than BZ_OK or
 * BZ_STREAM_END becomes an IoError.
 */
#include <bzlib.h>

#include <algorithm>
#include <climits>

#include "decoder.h"
#include "stream_pump.h"

namespace zip {
namespace {

// One bzip2 stream through libbz2.
class Bzip2Stream {
 public:
  Bzip2Stream() = default;
  Bzip2Stream(const Bzip2Stream&) = delete;
  Bzip2Stream& operator=(const Bzip2Stream&) = delete;
  ~Bzip2Stream() {
    if (ready_) BZ2_bzDecompressEnd(&stream_);
  }

  base::Result<void, base::IoError> init() {
    // The zeros are libbz2's verbosity and small flags: no diagnostics, and the faster decoder
    // that uses more memory.
    const int rc = BZ2_bzDecompressInit(&stream_, 0, 0);
    ready_ = rc == BZ_OK;
    if (!ready_) return base::Unexpected(failure(rc));
    return {};
  }

  std::size_t input_left() const { return stream_.avail_in; }

  void set_input(std::string_view chunk) {
    stream_.next_in = const_cast<char*>(chunk.data());
    stream_.avail_in = static_cast<unsigned>(chunk.size());
  }

  base::Result<PumpStep, base::IoError> step(std::span<char> out) {
    // avail_out is unsigned, so a span larger than UINT_MAX is offered only UINT_MAX bytes in one
    // call.
    const auto room = static_cast<unsigned>(std::min<std::size_t>(out.size(), UINT_MAX));
    stream_.next_out = out.data();
    stream_.avail_out = room;
    const int rc = BZ2_bzDecompress(&stream_);
    // Counted from how far avail_out fell: for example, a room of 4096 with 1000 left gives 3096.
    const std::size_t produced = room - stream_.avail_out;
    if (rc == BZ_STREAM_END) return PumpStep{produced, true};
    if (rc != BZ_OK) return base::Unexpected(failure(rc));
    return PumpStep{produced, false};
  }

  static base::Result<void, base::IoError> cut_short() {
    // Input that runs out before BZ_STREAM_END is a decoding error here, not a clean end.
    return base::Unexpected(base::IoError::decode("decompression not finished but EOF reached"));
  }

 private:
  static base::IoError failure(int rc) {
    switch (rc) {
      case BZ_MEM_ERROR:
        return base::IoError(base::OsError(ENOMEM));
      case BZ_PARAM_ERROR:
        return base::IoError::decode("bzip2: invalid parameters");
      case BZ_DATA_ERROR_MAGIC:
        return base::IoError::decode("bzip2: bz2 header missing");
      case BZ_SEQUENCE_ERROR:
        return base::IoError::decode("bzip2: sequence of operations invalid");
      default:
        return base::IoError::decode("bzip2: invalid data");
    }
  }

  bz_stream stream_{};
  bool ready_ = false;
};

}  // namespace

// One stream only: whatever follows its end is ignored.
base::Result<void, base::IoError> decode_bzip2(CompressedSource& in, OutputBuffer& out) {
  Bzip2Stream stream;
  if (auto ready = stream.init(); !ready) return ready;
  return pump_stream(in, out, stream);
}

}  // namespace zip
