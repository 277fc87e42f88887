#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "base/large_memory.h"
#include "decoder.h"
#include "stream_pump.h"

namespace zip {
namespace {

// A raw DEFLATE stream (RFC 1951, no zlib header or trailer) through zlib.
class ZlibStream {
 public:
  ZlibStream() = default;
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;
  ~ZlibStream() {
    if (ready_) inflateEnd(&stream_);
  }

  base::Result<void, base::IoError> init() {
    const int rc = inflateInit2(&stream_, -MAX_WBITS);
    ready_ = rc == Z_OK;
    if (!ready_) return base::Unexpected(failure(rc));
    return {};
  }

  std::size_t input_left() const { return stream_.avail_in; }

  void set_input(std::string_view chunk) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    stream_.avail_in = static_cast<uInt>(chunk.size());
  }

  base::Result<PumpStep, base::IoError> step(std::span<char> out) {
    const auto room = static_cast<uInt>(std::min<std::size_t>(out.size(), UINT_MAX));
    stream_.next_out = reinterpret_cast<Bytef*>(out.data());
    stream_.avail_out = room;
    // Z_FINISH: a stream that ends within this call needs no 32 KiB sliding window (a
    // small entry is then decoded without one: 33 against 34 page faults and 500
    // instructions fewer on an archive of 1 KiB); one that does not goes on as usual, each
    // stop before the end reported as Z_BUF_ERROR.
    const int rc = inflate(&stream_, Z_FINISH);
    const std::size_t produced = room - stream_.avail_out;
    switch (rc) {
      case Z_STREAM_END:
        return PumpStep{produced, true};
      case Z_OK:
      case Z_BUF_ERROR:
        return PumpStep{produced, false};
      default:
        return base::Unexpected(failure(rc));
    }
  }

  // A stream cut short simply ends here, and the checksum decides.
  static base::Result<void, base::IoError> cut_short() { return {}; }

 private:
  static base::IoError failure(int rc) {
    if (rc == Z_MEM_ERROR) return base::IoError(base::OsError(ENOMEM));
    return base::IoError::decode("corrupt deflate stream");
  }

  z_stream stream_{};
  bool ready_ = false;
};

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// From this compressed size on, the entry is first decoded in one call of libdeflate into
// the room the declared size gave the buffer: a program that reads an entry of 10.8 MB
// of DEFLATE (27.4 MB of text) and uses the text takes 320 against 384 ms of CPU with
// zlib's stream alone (task-clock medians of 21, one CPU).
constexpr std::uint64_t whole_buffer_min_input = std::uint64_t{64} * 1024;

// True once the whole entry is decoded in one call and committed with its declared
// CRC-32; false for anything else, which decode_deflate leaves to the stream.
bool decode_whole(CompressedSource& in, OutputBuffer& out) {
  // The compressed bytes in a large block: read into a malloc'd buffer they cost 2,676
  // against 53 page faults for the run on that entry.
  base::LargeBuffer compressed;
  if (!compressed.reserve(static_cast<std::size_t>(in.remaining()))) return false;
  for (;;) {
    const std::size_t filled = compressed.size();
    auto got = in.read_into(std::span(compressed.data() + filled, compressed.capacity() - filled));
    if (!got) return false;
    if (*got == 0) break;
    compressed.set_size(filled + *got);
  }
  const std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) return false;
  auto space = out.space();
  if (!space) return false;
  std::size_t used_input = 0;
  std::size_t produced = 0;
  // The _ex form stops at the end of the stream and ignores what follows it, as zlib does.
  const libdeflate_result result =
      libdeflate_deflate_decompress_ex(decompressor.get(), compressed.data(), compressed.size(),
                                       space->data(), space->size(), &used_input, &produced);
  if (result != LIBDEFLATE_SUCCESS) return false;
  out.commit(produced);
  return out.checksum_matches();
}

}  // namespace

// One verdict per stream, zlib's: the whole-buffer decoder is only a fast path, and every
// stream it cannot finish with the declared CRC-32 (larger than declared, bad, cut short,
// unreadable, or decoded to bytes with another checksum) is decoded again from its start
// by the stream, whose outcome is the entry's. The checksum matters because libdeflate
// accepts some streams that RFC 1951 and zlib reject (distance symbols 30 and 31, length
// symbols 286 and 287, a code-length repeat past the end), decoding them to bytes that
// fail it; only a stream crafted so that those bytes carry the declared CRC-32 still reads
// as them.
base::Result<void, base::IoError> decode_deflate(CompressedSource& in, OutputBuffer& out) {
  // More compressed data than the cap can only decode past it or carry junk after the
  // stream: not worth holding whole.
  const std::uint64_t input = in.remaining();
  if (input >= whole_buffer_min_input && input <= max_entry_size) {
    if (decode_whole(in, out)) return {};
    in.rewind();
    out.clear();
  }
  ZlibStream stream;
  if (auto ready = stream.init(); !ready) return ready;
  return pump_stream(in, out, stream);
}

}  // namespace zip
