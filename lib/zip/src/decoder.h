// The decoders of the compression methods, behind one interface, chosen from one table.
#pragma once

#include <cstdint>

#include "base/io_error.h"
#include "base/result.h"
#include "compressed_source.h"
#include "output_buffer.h"

namespace zip {

// Decodes the whole of `in` into `out`, stopping where the method's data ends; fails
// with the method's own texts.
using DecodeFn = base::Result<void, base::IoError> (*)(CompressedSource& in, OutputBuffer& out);

struct Decoder {
  std::uint16_t method;
  // How many output bytes one input byte can plausibly give: bounds the first
  // allocation when the declared size is larger than the data could be.
  std::uint64_t plausible_ratio;
  DecodeFn decode;
};

// The decoder of `method`, or null for a method this reader cannot decode.
const Decoder* find_decoder(std::uint16_t method);

base::Result<void, base::IoError> decode_stored(CompressedSource& in, OutputBuffer& out);
base::Result<void, base::IoError> decode_deflate(CompressedSource& in, OutputBuffer& out);
base::Result<void, base::IoError> decode_bzip2(CompressedSource& in, OutputBuffer& out);
base::Result<void, base::IoError> decode_zstd(CompressedSource& in, OutputBuffer& out);

}  // namespace zip
