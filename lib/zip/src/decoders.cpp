#include <array>

#include "decoder.h"
#include "format.h"

namespace zip {
namespace {

// DEFLATE cannot expand past about 1032:1; the other methods can, but for text that
// is no plausible first guess, and the buffer grows if it has to.
constexpr std::array<Decoder, 4> decoders = {{
    {format::method_stored, 1, decode_stored},
    {format::method_deflate, 1032, decode_deflate},
    {format::method_bzip2, 1032, decode_bzip2},
    {format::method_zstd, 1032, decode_zstd},
}};

}  // namespace

const Decoder* find_decoder(std::uint16_t method) {
  for (const Decoder& decoder : decoders) {
    if (decoder.method == method) return &decoder;
  }
  return nullptr;
}

}  // namespace zip
