// Decoding one central directory header.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "entry_record.h"
#include "format.h"
#include "le_cursor.h"
#include "zip/archive_error.h"

namespace zip {

// The fixed part of a header, its fields read at their offsets. Inline, as are the steps
// of decode_central_header that a header without extra field takes, for the directory
// walk (see CentralDirectory::read).
class CentralHeaderFixed {
 public:
  // The fixed part at the front of `bytes`; none when `bytes` is shorter.
  static std::optional<CentralHeaderFixed> of(std::string_view bytes) {
    auto fields = Fields::of(bytes);
    if (!fields) return std::nullopt;
    return CentralHeaderFixed(*fields);
  }

  std::uint32_t signature() const {
    return get<std::uint32_t, format::central_header_at::signature>();
  }
  std::uint16_t flags() const { return get<std::uint16_t, format::central_header_at::flags>(); }
  std::uint16_t method() const { return get<std::uint16_t, format::central_header_at::method>(); }
  std::uint32_t crc32() const { return get<std::uint32_t, format::central_header_at::crc32>(); }
  std::uint32_t compressed_size() const {
    return get<std::uint32_t, format::central_header_at::compressed_size>();
  }
  std::uint32_t uncompressed_size() const {
    return get<std::uint32_t, format::central_header_at::uncompressed_size>();
  }
  std::uint16_t name_length() const {
    return get<std::uint16_t, format::central_header_at::name_length>();
  }
  std::uint16_t extra_length() const {
    return get<std::uint16_t, format::central_header_at::extra_length>();
  }
  std::uint16_t comment_length() const {
    return get<std::uint16_t, format::central_header_at::comment_length>();
  }
  std::uint32_t local_header_offset() const {
    return get<std::uint32_t, format::central_header_at::local_header_offset>();
  }

  // The whole header's length, its variable parts included.
  std::uint64_t total_length() const {
    return format::central_header_length + std::uint64_t{name_length()} + extra_length() +
           comment_length();
  }

 private:
  using Fields = LeFixed<format::central_header_length>;
  explicit CentralHeaderFixed(Fields fields) : fields_(fields) {}

  template <class Unsigned, std::size_t At>
  Unsigned get() const {
    return fields_.get<Unsigned, At>();
  }

  Fields fields_;
};

// The step of decode_central_header for a header with an extra field or the AES method:
// the ZIP64 and AES fields applied to `entry`, or the first check they fail.
base::Result<void, ArchiveError> apply_central_extra_field(std::string_view extra,
                                                           EntryRecord& entry);

// The whole header `header` (its fixed part and the variable parts it announces): its
// entry, with the ZIP64 and AES extra fields applied and the archive offset added, or the
// first check it fails.
inline base::Result<EntryRecord, ArchiveError> decode_central_header(std::string_view header,
                                                                     std::uint64_t archive_offset) {
  const auto fixed = CentralHeaderFixed::of(header);
  if (!fixed || header.size() < fixed->total_length()) {
    return base::Unexpected(ArchiveError(ArchiveError::Detail::InvalidCentralHeader));
  }
  EntryRecord entry;
  entry.flags = fixed->flags();
  entry.method = fixed->method();
  entry.crc32 = fixed->crc32();
  entry.compressed_size = fixed->compressed_size();
  entry.uncompressed_size = fixed->uncompressed_size();
  entry.header_offset = fixed->local_header_offset();
  if (fixed->extra_length() != 0 || entry.method == format::method_aes) {
    const std::string_view extra =
        header.substr(format::central_header_length + fixed->name_length(), fixed->extra_length());
    if (auto applied = apply_central_extra_field(extra, entry); !applied) {
      return base::Unexpected(std::move(applied).error());
    }
  }
  if (entry.header_offset > UINT64_MAX - archive_offset) {
    return base::Unexpected(ArchiveError(ArchiveError::Detail::HeaderOffsetTooLarge));
  }
  entry.header_offset += archive_offset;
  return entry;
}

}  // namespace zip
