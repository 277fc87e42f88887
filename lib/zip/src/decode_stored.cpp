/*
 * Copies a stored entry's bytes unchanged, filling the buffer's free space, committing each read,
 * and stopping at a zero-byte read.
 */
#include "decoder.h"

namespace zip {

base::Result<void, base::IoError> decode_stored(CompressedSource& in, OutputBuffer& out) {
  for (;;) {
    auto space = out.space();
    if (!space) return base::Unexpected(std::move(space).error());
    auto got = in.read_into(*space);
    if (!got) return base::Unexpected(std::move(got).error());
    if (*got == 0) return {};
    out.commit(*got);
  }
}

}  // namespace zip
