// The ZIP record layout this reader relies on (PKWARE APPNOTE): signatures, record
// lengths, extra-field ids, flag bits, method numbers and escape values, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zip::format {

// Record signatures, as the little-endian value of their first four bytes.
inline constexpr std::uint32_t local_header_signature = 0x04034b50;
inline constexpr std::uint32_t central_header_signature = 0x02014b50;
inline constexpr std::uint32_t end_record_signature = 0x06054b50;
inline constexpr std::uint32_t zip64_end_record_signature = 0x06064b50;
inline constexpr std::uint32_t zip64_locator_signature = 0x07064b50;

// Fixed lengths, before any variable part.
inline constexpr std::size_t local_header_length = 30;
inline constexpr std::size_t central_header_length = 46;
inline constexpr std::size_t end_record_length = 22;
inline constexpr std::size_t zip64_locator_length = 20;
// The fixed part of the ZIP64 end record this reader decodes (up to the directory offset).
inline constexpr std::size_t zip64_end_record_length = 56;
inline constexpr std::size_t max_comment_length = 0xFFFF;
// Where the end record may start: at most this many bytes before the end of the file.
inline constexpr std::size_t end_record_search_span = end_record_length + max_comment_length;
// A ZIP64 end record plus its locator need at least this many bytes in front of the end
// record; nearer to the start of the file there is no room for them.
inline constexpr std::uint64_t zip64_records_min_span = 60;

// Where the name length field (followed by the extra field's length) sits in a local header.
inline constexpr std::size_t local_header_name_length_at = 26;

// The fields of a central header's fixed part that this reader decodes, by offset.
namespace central_header_at {
inline constexpr std::size_t signature = 0;
inline constexpr std::size_t flags = 8;
inline constexpr std::size_t method = 10;
inline constexpr std::size_t crc32 = 16;
inline constexpr std::size_t compressed_size = 20;
inline constexpr std::size_t uncompressed_size = 24;
inline constexpr std::size_t name_length = 28;
inline constexpr std::size_t extra_length = 30;
inline constexpr std::size_t comment_length = 32;
inline constexpr std::size_t local_header_offset = 42;
}  // namespace central_header_at

// Extra-field ids.
inline constexpr std::uint16_t zip64_extra_id = 0x0001;
inline constexpr std::uint16_t aes_extra_id = 0x9901;
inline constexpr std::uint16_t aes_extra_length = 7;
inline constexpr std::uint16_t aes_vendor_id = 0x4541;  // "AE"

// General-purpose flag bits.
inline constexpr std::uint16_t flag_encrypted = 1U << 0;
inline constexpr std::uint16_t flag_utf8_name = 1U << 11;

// Compression methods.
inline constexpr std::uint16_t method_stored = 0;
inline constexpr std::uint16_t method_deflate = 8;
inline constexpr std::uint16_t method_bzip2 = 12;
inline constexpr std::uint16_t method_zstd = 93;
inline constexpr std::uint16_t method_aes = 99;

// A 16- or 32-bit field holding this value defers to the ZIP64 records.
inline constexpr std::uint16_t escape16 = 0xFFFF;
inline constexpr std::uint32_t escape32 = 0xFFFFFFFF;

}  // namespace zip::format
