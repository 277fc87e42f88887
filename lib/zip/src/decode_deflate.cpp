#include <zlib.h>

#include <algorithm>
#include <climits>

#include "decoder.h"

namespace zip {
namespace {

constexpr std::string_view corrupt = "corrupt deflate stream";

class Inflater {
 public:
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }

  // Raw DEFLATE (RFC 1951): no zlib header or trailer around it.
  int init() {
    const int rc = inflateInit2(&stream_, -MAX_WBITS);
    ready_ = rc == Z_OK;
    return rc;
  }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

base::IoError failure(int rc) {
  if (rc == Z_MEM_ERROR) return base::IoError(base::OsError(ENOMEM));
  return base::IoError::decode(corrupt);
}

}  // namespace

base::Result<void, base::IoError> decode_deflate(CompressedSource& in, OutputBuffer& out) {
  Inflater inflater;
  if (const int rc = inflater.init(); rc != Z_OK) return base::Unexpected(failure(rc));
  z_stream& z = inflater.stream();
  bool ended = false;
  for (;;) {
    if (z.avail_in == 0 && !ended) {
      auto chunk = in.next();
      if (!chunk) return base::Unexpected(std::move(chunk).error());
      ended = chunk->empty();
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk->data()));
      z.avail_in = static_cast<uInt>(chunk->size());
    }
    auto space = out.space();
    if (!space) return base::Unexpected(std::move(space).error());
    const auto room = static_cast<uInt>(std::min<std::size_t>(space->size(), UINT_MAX));
    z.next_out = reinterpret_cast<Bytef*>(space->data());
    z.avail_out = room;
    const uInt input_before = z.avail_in;
    // Z_FINISH: a stream that ends within this call needs no 32 KiB sliding window (a
    // small entry is then decoded without one); one that does not goes on as usual.
    const int rc = inflate(&z, Z_FINISH);
    const uInt produced = room - z.avail_out;
    out.commit(produced);
    switch (rc) {
      case Z_STREAM_END:
        return {};
      case Z_OK:
        continue;
      case Z_BUF_ERROR:
        // Z_FINISH reports every stop before the end so. No progress at the end of the
        // input means a stream cut short: it simply ends here, and the checksum decides.
        if (ended && z.avail_in == 0 && input_before == 0 && produced == 0) return {};
        continue;
      default:
        return base::Unexpected(failure(rc));
    }
  }
}

}  // namespace zip
