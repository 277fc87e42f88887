// A ZIP writer for tests: emits every record field by field, so a test can set any
// field to a wrong value. Data is written as given (compress it first for methods
// other than 0).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zip_writer {

inline void put16(std::string& out, std::uint64_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint64_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}
inline void put64(std::string& out, std::uint64_t v) {
  put32(out, v & 0xFFFFFFFF);
  put32(out, v >> 32);
}

// An extra-field block: id, length (the data's unless overridden), data.
inline std::string extra_block(std::uint16_t id, std::string_view data,
                               std::optional<std::uint16_t> length = std::nullopt) {
  std::string out;
  put16(out, id);
  put16(out, length.value_or(static_cast<std::uint16_t>(data.size())));
  out += data;
  return out;
}

// A ZIP64 extra block (id 0x0001) holding `values` in the order given.
inline std::string zip64_extra(std::initializer_list<std::uint64_t> values) {
  std::string data;
  for (const std::uint64_t v : values) put64(data, v);
  return extra_block(0x0001, data);
}

// The AES extra field (id 0x9901): vendor version, vendor id, strength, method.
inline std::string aes_extra(std::uint16_t version = 2, std::uint16_t vendor = 0x4541,
                             std::uint8_t strength = 3, std::uint16_t method = 8) {
  std::string data;
  put16(data, version);
  put16(data, vendor);
  data += static_cast<char>(strength);
  put16(data, method);
  return extra_block(0x9901, data);
}

struct Entry {
  std::string name;
  std::string data;  // the bytes stored after the local header
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;  // set from data by `entry()`
  std::uint64_t uncompressed_size = 0;
  std::string central_extra;
  std::string local_extra;
  std::string local_name;  // the local header's name; empty: the same as `name`
  std::string comment;
  std::uint32_t central_signature = 0x02014b50;
  std::uint32_t local_signature = 0x04034b50;
  // Writes 0xFFFFFFFF for both sizes and the offset and puts the real values in a
  // ZIP64 extra block in front of `central_extra`.
  bool zip64 = false;
  std::optional<std::uint64_t> header_offset;  // overrides the offset written
};

// The CRC-32 of `data`, as ZIP records it.
std::uint32_t crc32_of(std::string_view data);
// An entry holding `content` as `data`, which `method` decodes to it, with the CRC-32 and
// both sizes filled in.
Entry encoded_entry(std::string name, std::string_view content, std::uint16_t method,
                    std::string data);
// A stored entry (method 0) holding `content`, with the CRC-32 and both sizes filled in.
Entry stored_entry(std::string name, std::string_view content);

struct Archive {
  std::string prefix;  // bytes in front of the archive; offsets are written without them
  std::vector<Entry> entries;
  std::string comment;
  std::optional<std::uint16_t> comment_length;
  std::uint16_t disk_number = 0;
  std::uint16_t directory_disk = 0;
  std::optional<std::uint64_t> entry_count;  // overrides the count in the end records
  std::optional<std::uint64_t> directory_size;
  std::optional<std::uint64_t> directory_offset;
  // ZIP64: a ZIP64 end record and locator in front of the end record, whose fields
  // then hold escape values.
  bool zip64 = false;
  std::uint32_t zip64_disk_number = 0;
  std::uint32_t zip64_directory_disk = 0;
  std::uint32_t locator_disk = 0;
  std::optional<std::uint64_t> locator_offset;  // overrides where the locator points
  std::string between;  // bytes between the central directory and the end records
};

inline std::string build(const Archive& archive) {
  std::string body;
  std::string directory;
  for (const Entry& e : archive.entries) {
    const std::uint64_t offset = e.header_offset.value_or(body.size());
    const std::string& local_name = e.local_name.empty() ? e.name : e.local_name;
    put32(body, e.local_signature);
    put16(body, 20);
    put16(body, e.flags);
    put16(body, e.method);
    put32(body, 0);  // time and date
    put32(body, e.crc32);
    put32(body, e.compressed_size > 0xFFFFFFFE ? 0xFFFFFFFF : e.compressed_size);
    put32(body, e.uncompressed_size > 0xFFFFFFFE ? 0xFFFFFFFF : e.uncompressed_size);
    put16(body, local_name.size());
    put16(body, e.local_extra.size());
    body += local_name;
    body += e.local_extra;
    body += e.data;

    std::string extra = e.central_extra;
    if (e.zip64) {
      std::string values;
      put64(values, e.uncompressed_size);
      put64(values, e.compressed_size);
      put64(values, offset);
      extra.insert(0, extra_block(0x0001, values));
    }
    put32(directory, e.central_signature);
    put16(directory, 45);
    put16(directory, 20);
    put16(directory, e.flags);
    put16(directory, e.method);
    put32(directory, 0);
    put32(directory, e.crc32);
    put32(directory, e.zip64 ? 0xFFFFFFFF : e.compressed_size);
    put32(directory, e.zip64 ? 0xFFFFFFFF : e.uncompressed_size);
    put16(directory, e.name.size());
    put16(directory, extra.size());
    put16(directory, e.comment.size());
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, e.zip64 ? 0xFFFFFFFF : offset);
    directory += e.name;
    directory += extra;
    directory += e.comment;
  }
  const std::uint64_t directory_offset = archive.directory_offset.value_or(body.size());
  const std::uint64_t directory_size = archive.directory_size.value_or(directory.size());
  const std::uint64_t count = archive.entry_count.value_or(archive.entries.size());
  std::string out = archive.prefix + body + directory + archive.between;
  if (archive.zip64) {
    const std::uint64_t zip64_end = out.size() - archive.prefix.size();
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, archive.zip64_disk_number);
    put32(out, archive.zip64_directory_disk);
    put64(out, count);
    put64(out, count);
    put64(out, directory_size);
    put64(out, directory_offset);
    put32(out, 0x07064b50);
    put32(out, archive.locator_disk);
    put64(out, archive.locator_offset.value_or(zip64_end));
    put32(out, 1);
  }
  const auto escaped16 = [&](std::uint64_t v) { return archive.zip64 ? 0xFFFF : v; };
  const auto escaped32 = [&](std::uint64_t v) { return archive.zip64 ? 0xFFFFFFFF : v; };
  put32(out, 0x06054b50);
  put16(out, archive.disk_number);
  put16(out, archive.directory_disk);
  put16(out, escaped16(count));
  put16(out, escaped16(count));
  put32(out, escaped32(directory_size));
  put32(out, escaped32(directory_offset));
  put16(out, archive.comment_length.value_or(static_cast<std::uint16_t>(archive.comment.size())));
  out += archive.comment;
  return out;
}

}  // namespace zip_writer
