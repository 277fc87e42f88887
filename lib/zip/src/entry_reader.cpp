/*
 * Reads one entry by decoding its stored bytes into a buffer and checking them against the CRC-32
 * the directory gives. read_bytes builds a view and a source over the entry's data range. It then
 * sizes an OutputBuffer, runs the decoder into it and takes the bytes. read_text also requires
 * them to be valid UTF-8.
 */
#include "zip/entry_reader.h"

#include <algorithm>

#include "base/utf8.h"
#include "compressed_source.h"
#include "decoder.h"
#include "file_view.h"
#include "output_buffer.h"

namespace zip {

base::Result<base::LargeBuffer, base::IoError> EntryReader::read_bytes() && {
  const FileView file(location_.fd, location_.file_size);
  CompressedSource in(file, location_.data_offset, location_.compressed_size);
  const Decoder& decoder = *location_.decoder;

  // Trust the declared size only as far as the bytes at hand could expand.
  const std::uint64_t input = in.remaining();
  // A saturating product keeps the multiply from wrapping: with a ratio of 4, 1,000 input bytes
  // allow at most 4,000, so a huge declared size cannot force a huge reservation.
  const std::uint64_t plausible =
      input > UINT64_MAX / decoder.plausible_ratio ? UINT64_MAX : input * decoder.plausible_ratio;
  auto out = OutputBuffer::with_room_for(std::min(location_.uncompressed_size, plausible),
                                         location_.crc32);
  if (!out) return base::Unexpected(std::move(out).error());

  if (auto decoded = decoder.decode(in, *out); !decoded) {
    return base::Unexpected(std::move(decoded).error());
  }
  // The checksum is read before take() moves the bytes out, and an oversize error from take() is
  // reported ahead of a checksum mismatch.
  const bool checksum_matches = out->checksum_matches();
  auto bytes = std::move(*out).take();
  if (!bytes) return bytes;
  if (!checksum_matches) return base::Unexpected(base::IoError::decode("Invalid checksum"));
  return bytes;
}

base::Result<base::LargeBuffer, base::IoError> EntryReader::read_text() && {
  auto bytes = std::move(*this).read_bytes();
  if (!bytes) return bytes;
  if (!base::is_valid_utf8(bytes->view())) return base::Unexpected(base::IoError::invalid_utf8());
  return bytes;
}

}  // namespace zip
