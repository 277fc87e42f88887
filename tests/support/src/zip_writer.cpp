/*
 * Builds zip archive entries. Callers pass already-encoded data for encoded_entry, and
 * stored_entry uses method 0 with the raw content as its data.
 */
#include "test_support/zip_writer.h"

#include <zlib.h>

#include <utility>

namespace zip_writer {

std::uint32_t crc32_of(std::string_view data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

Entry encoded_entry(std::string name, std::string_view content, std::uint16_t method,
                    std::string data) {
  Entry e;
  e.name = std::move(name);
  e.method = method;
  e.data = std::move(data);
  // The CRC and uncompressed size describe the original content, while the compressed size is the
  // length of the encoded data.
  e.crc32 = crc32_of(content);
  e.compressed_size = e.data.size();
  e.uncompressed_size = content.size();
  return e;
}

Entry stored_entry(std::string name, std::string_view content) {
  return encoded_entry(std::move(name), content, 0, std::string(content));
}

}  // namespace zip_writer
