#include <bzlib.h>

#include <algorithm>
#include <climits>

#include "decoder.h"

namespace zip {
namespace {

class Bunzip {
 public:
  Bunzip() = default;
  Bunzip(const Bunzip&) = delete;
  Bunzip& operator=(const Bunzip&) = delete;
  ~Bunzip() {
    if (ready_) BZ2_bzDecompressEnd(&stream_);
  }

  int init() {
    const int rc = BZ2_bzDecompressInit(&stream_, 0, 0);
    ready_ = rc == BZ_OK;
    return rc;
  }
  bz_stream& stream() { return stream_; }

 private:
  bz_stream stream_{};
  bool ready_ = false;
};

base::IoError failure(int rc) {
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

}  // namespace

// One stream only: whatever follows its end is ignored.
base::Result<void, base::IoError> decode_bzip2(CompressedSource& in, OutputBuffer& out) {
  Bunzip bunzip;
  if (const int rc = bunzip.init(); rc != BZ_OK) return base::Unexpected(failure(rc));
  bz_stream& bz = bunzip.stream();
  bool ended = false;
  for (;;) {
    if (bz.avail_in == 0 && !ended) {
      auto chunk = in.next();
      if (!chunk) return base::Unexpected(std::move(chunk).error());
      ended = chunk->empty();
      bz.next_in = const_cast<char*>(chunk->data());
      bz.avail_in = static_cast<unsigned>(chunk->size());
    }
    auto space = out.space();
    if (!space) return base::Unexpected(std::move(space).error());
    const auto room = static_cast<unsigned>(std::min<std::size_t>(space->size(), UINT_MAX));
    const unsigned input_before = bz.avail_in;
    bz.next_out = space->data();
    bz.avail_out = room;
    const int rc = BZ2_bzDecompress(&bz);
    const unsigned produced = room - bz.avail_out;
    out.commit(produced);
    if (rc == BZ_STREAM_END) return {};
    if (rc != BZ_OK) return base::Unexpected(failure(rc));
    if (ended && input_before == 0 && produced == 0) {
      return base::Unexpected(base::IoError::decode("decompression not finished but EOF reached"));
    }
  }
}

}  // namespace zip
