#include <zlib.h>

#include <algorithm>
#include <climits>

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
    // small entry is then decoded without one); one that does not goes on as usual,
    // each stop before the end reported as Z_BUF_ERROR.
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

}  // namespace

base::Result<void, base::IoError> decode_deflate(CompressedSource& in, OutputBuffer& out) {
  ZlibStream stream;
  if (auto ready = stream.init(); !ready) return ready;
  return pump_stream(in, out, stream);
}

}  // namespace zip
