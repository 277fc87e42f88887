// pump_stream: the loop shared by the methods whose libraries decode a stream call by
// call (zlib, libbz2): input in chunks from the source, output into the buffer's room.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "base/io_error.h"
#include "base/result.h"
#include "compressed_source.h"
#include "output_buffer.h"

namespace zip {

// What one call of a decompressor did.
struct PumpStep {
  std::size_t produced = 0;
  bool finished = false;  // the method's data has ended
};

// `Stream` wraps one library's stream and keeps only its calls and error mapping:
//   std::size_t input_left() const;           input handed over but not yet consumed
//   void set_input(std::string_view chunk);
//   base::Result<PumpStep, base::IoError> step(std::span<char> out);
//   base::Result<void, base::IoError> cut_short();   the input ended inside the stream
// Runs until the stream finishes, fails, or stops making progress at the end of the input.
template <class Stream>
base::Result<void, base::IoError> pump_stream(CompressedSource& in, OutputBuffer& out,
                                              Stream& stream) {
  bool ended = false;
  for (;;) {
    if (stream.input_left() == 0 && !ended) {
      auto chunk = in.next();
      if (!chunk) return base::Unexpected(std::move(chunk).error());
      ended = chunk->empty();
      stream.set_input(*chunk);
    }
    auto space = out.space();
    if (!space) return base::Unexpected(std::move(space).error());
    const std::size_t input_before = stream.input_left();
    auto step = stream.step(*space);
    if (!step) return base::Unexpected(std::move(step).error());
    out.commit(step->produced);
    if (step->finished) return {};
    if (ended && input_before == 0 && step->produced == 0) return stream.cut_short();
  }
}

}  // namespace zip
