#include "extra_field.h"

#include "format.h"
#include "le_cursor.h"

namespace zip {
namespace {

using Detail = ArchiveError::Detail;

// The ZIP64 block holds only the values whose 32-bit field is escaped, in this order.
// A block holding fewer leaves the rest at their 32-bit values.
void apply_zip64(LeCursor& block, EntryRecord& entry) {
  for (std::uint64_t* field :
       {&entry.uncompressed_size, &entry.compressed_size, &entry.header_offset}) {
    if (*field != format::escape32) continue;
    const std::uint64_t value = block.u64();
    if (!block.ok()) return;
    *field = value;
  }
}

// Returns false when the block is too short to hold the AES parameters.
base::Result<bool, ArchiveError> apply_aes(LeCursor& block, EntryRecord& entry) {
  const std::uint16_t version = block.u16();
  const std::uint16_t vendor = block.u16();
  const std::uint8_t strength = block.u8();
  const std::uint16_t method = block.u16();
  if (!block.ok()) return false;
  if (vendor != format::aes_vendor_id)
    return base::Unexpected(ArchiveError(Detail::AesVendorInvalid));
  if (version != 1 && version != 2) {
    return base::Unexpected(ArchiveError(Detail::AesVersionInvalid));
  }
  if (strength < 1 || strength > 3) {
    return base::Unexpected(ArchiveError(Detail::AesStrengthInvalid));
  }
  entry.aes = true;
  entry.method = method;
  return true;
}

}  // namespace

base::Result<void, ArchiveError> apply_extra_field(std::string_view extra, EntryRecord& entry) {
  LeCursor cursor(extra);
  while (cursor.remaining() > 0) {
    const std::uint16_t id = cursor.u16();
    const std::uint16_t length = cursor.u16();
    if (!cursor.ok()) return {};
    const bool truncated = length > cursor.remaining();
    LeCursor block(cursor.bytes(length));
    if (id == format::zip64_extra_id) {
      apply_zip64(block, entry);
    } else if (id == format::aes_extra_id) {
      if (length != format::aes_extra_length) {
        return base::Unexpected(ArchiveError(Detail::AesLengthUnsupported));
      }
      auto applied = apply_aes(block, entry);
      if (!applied) return base::Unexpected(std::move(applied).error());
      if (!*applied) return {};
    }
    if (truncated) return {};
  }
  return {};
}

}  // namespace zip
