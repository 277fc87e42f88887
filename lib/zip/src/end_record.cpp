#include "end_record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "format.h"
#include "le_cursor.h"

namespace zip {
namespace {

using Error = ArchiveError;
using Detail = ArchiveError::Detail;

struct EndRecord {
  std::uint16_t disk_number = 0;
  std::uint16_t directory_disk = 0;
  std::uint16_t entries_on_disk = 0;
  std::uint16_t entries_total = 0;
  std::uint32_t directory_size = 0;
  std::uint32_t directory_offset = 0;
  std::uint64_t position = 0;

  // Any escape value means the real figures live in the ZIP64 records.
  bool defers_to_zip64() const {
    return disk_number == format::escape16 || directory_disk == format::escape16 ||
           entries_on_disk == format::escape16 || entries_total == format::escape16 ||
           directory_size == format::escape32 || directory_offset == format::escape32;
  }
};

struct Zip64Locator {
  std::uint32_t directory_disk = 0;
  std::uint64_t end_record_offset = 0;
};

struct Zip64EndRecord {
  std::uint32_t disk_number = 0;
  std::uint32_t directory_disk = 0;
  std::uint64_t entries_total = 0;
  std::uint64_t directory_offset = 0;
  std::uint64_t archive_offset = 0;  // how far past its stated offset it was found
};

bool has_signature(std::string_view bytes, std::size_t at, std::uint32_t signature) {
  LeCursor cursor(bytes.substr(at, 4));
  const std::uint32_t value = cursor.u32();
  return cursor.ok() && value == signature;
}

Error io_failure(base::IoError error) { return Error(error); }

// Searches backwards from the last place an end record fits; the first match wins and
// its comment must be there in full. The span is read from the end in windows of a page
// rather than in one read of 64 KiB: a fresh page costs more than a read here, and most
// archives end in their record (one 64 KiB read: 48 page faults against 33 on an archive
// with a 64 KiB comment, 35 against 33 on one of 1 KB). Windows overlap by a record's
// length less one byte, so every candidate has its whole record at hand.
base::Result<EndRecord, Error> find_end_record(const FileView& file) {
  if (file.size() < format::end_record_length)
    return base::Unexpected(Error(Detail::InvalidZipHeader));
  const std::uint64_t first =
      file.size() - std::min<std::uint64_t>(file.size(), format::end_record_search_span);
  constexpr std::size_t window_size = 4096;
  std::array<char, window_size> window;
  // memrchr looks for the signature's third byte (0x05) with vector instructions. It is
  // rare in text, so a long archive comment costs one scan rather than a check at each
  // place: 106 K against 885 K instructions for the whole run on a 64 KiB comment.
  constexpr std::size_t key_offset = 2;
  constexpr char signature_key = static_cast<char>((format::end_record_signature >> 16) & 0xFF);
  for (std::uint64_t high = file.size();;) {
    const std::uint64_t low = std::max(first, high - std::min<std::uint64_t>(high, window_size));
    const auto length = static_cast<std::size_t>(high - low);
    if (auto read = file.read_exact(low, std::span(window.data(), length)); !read) {
      return base::Unexpected(io_failure(std::move(read).error()));
    }
    const std::string_view bytes(window.data(), length);
    std::size_t candidates = length - format::end_record_length + 1;
    while (const void* hit = ::memrchr(bytes.data() + key_offset, signature_key, candidates)) {
      const auto at =
          static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data()) - key_offset;
      candidates = at;
      if (!has_signature(bytes, at, format::end_record_signature)) continue;
      LeCursor cursor(bytes.substr(at + 4, format::end_record_length - 4));
      EndRecord record;
      record.disk_number = cursor.u16();
      record.directory_disk = cursor.u16();
      record.entries_on_disk = cursor.u16();
      record.entries_total = cursor.u16();
      record.directory_size = cursor.u32();
      record.directory_offset = cursor.u32();
      const std::uint16_t comment_length = cursor.u16();
      record.position = low + at;
      if (file.size() - (record.position + format::end_record_length) < comment_length) {
        return base::Unexpected(io_failure(base::IoError::unexpected_eof()));
      }
      return record;
    }
    if (low == first) break;
    high = low + format::end_record_length - 1;
  }
  return base::Unexpected(Error(Detail::NoEndRecord));
}

base::Result<std::optional<Zip64Locator>, Error> find_zip64_locator(const FileView& file,
                                                                    std::uint64_t end_record) {
  if (end_record < format::zip64_locator_length) return std::optional<Zip64Locator>();
  std::array<char, format::zip64_locator_length> raw;
  if (auto read = file.read_exact(end_record - raw.size(), raw); !read) {
    return base::Unexpected(io_failure(std::move(read).error()));
  }
  LeCursor cursor(std::string_view(raw.data(), raw.size()));
  if (cursor.u32() != format::zip64_locator_signature) return std::optional<Zip64Locator>();
  Zip64Locator locator;
  locator.directory_disk = cursor.u32();
  locator.end_record_offset = cursor.u64();
  return std::optional<Zip64Locator>(locator);
}

// Searches forwards from the offset the locator names up to `last` (inclusive): data
// prepended to the archive shifts the record by the archive offset.
base::Result<Zip64EndRecord, Error> find_zip64_end_record(const FileView& file,
                                                          std::uint64_t nominal,
                                                          std::uint64_t last) {
  // The record is normally at the nominal offset, so the buffer is no larger than the span
  // searched; behind prepended data it is read in blocks of 1 MiB, on the heap since the
  // stack must stay small, and memchr finds the signature's first byte with vector
  // instructions: 3 GiB of prepended zeros take 0.20 s of CPU against 10.7 s a page at a time.
  constexpr std::size_t block_size = std::size_t{1} << 20;
  constexpr char signature_key = static_cast<char>(format::zip64_end_record_signature & 0xFF);
  if (nominal > last) return base::Unexpected(Error(Detail::NoZip64EndRecord));
  const auto buffer_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(block_size, last - nominal + 4));
  const auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
  for (std::uint64_t at = nominal; at <= last;) {
    // Each block overlaps the next by three bytes so no signature straddles unseen.
    const std::uint64_t span = std::min<std::uint64_t>(buffer_size, last - at + 4);
    auto got = file.read_some(at, std::span(buffer.get(), static_cast<std::size_t>(span)));
    if (!got) return base::Unexpected(io_failure(std::move(got).error()));
    if (*got < 4) break;
    const std::string_view bytes(buffer.get(), *got);
    const std::size_t candidates = bytes.size() - 3;
    for (std::size_t i = 0; i < candidates; ++i) {
      const void* hit = ::memchr(bytes.data() + i, signature_key, candidates - i);
      if (hit == nullptr) break;
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
      if (!has_signature(bytes, i, format::zip64_end_record_signature)) continue;
      const std::uint64_t position = at + i;
      std::array<char, format::zip64_end_record_length> raw;
      if (auto read = file.read_exact(position, raw); !read) {
        return base::Unexpected(io_failure(std::move(read).error()));
      }
      LeCursor cursor(std::string_view(raw.data(), raw.size()));
      cursor.skip(4 + 8 + 2 + 2);  // signature, record size, versions
      Zip64EndRecord record;
      record.disk_number = cursor.u32();
      record.directory_disk = cursor.u32();
      cursor.skip(8);  // entries on this disk
      record.entries_total = cursor.u64();
      cursor.skip(8);  // directory size: the headers are walked, not measured
      record.directory_offset = cursor.u64();
      record.archive_offset = position - nominal;
      return record;
    }
    at += candidates;
  }
  return base::Unexpected(Error(Detail::NoZip64EndRecord));
}

base::Result<DirectoryLocation, Error> locate_zip64(const FileView& file, const EndRecord& end,
                                                    const Zip64Locator& locator) {
  // The locator is checked whatever the end record escapes; an escaped disk number
  // stands for disk 0.
  const std::uint32_t end_disk = end.disk_number == format::escape16 ? 0 : end.disk_number;
  if (locator.directory_disk != end_disk) return base::Unexpected(Error(Detail::MultiDisk));
  if (end.position < format::zip64_records_min_span) {
    return base::Unexpected(Error(Detail::NoRoomForZip64EndRecord));
  }
  auto record = find_zip64_end_record(file, locator.end_record_offset,
                                      end.position - format::zip64_records_min_span);
  if (!record) return base::Unexpected(std::move(record).error());
  if (record->disk_number != record->directory_disk) {
    return base::Unexpected(Error(Detail::MultiDisk));
  }
  if (record->directory_offset > UINT64_MAX - record->archive_offset) {
    return base::Unexpected(Error(Detail::InvalidDirectoryBounds));
  }
  DirectoryLocation location;
  location.archive_offset = record->archive_offset;
  location.directory_start = record->directory_offset + record->archive_offset;
  location.entry_count = record->entries_total;
  location.end_record_position = end.position;
  return location;
}

}  // namespace

base::Result<DirectoryLocation, ArchiveError> locate_central_directory(const FileView& file) {
  auto end = find_end_record(file);
  if (!end) return base::Unexpected(std::move(end).error());
  if (!end->defers_to_zip64() && end->disk_number != end->directory_disk) {
    return base::Unexpected(Error(Detail::MultiDisk));
  }
  auto locator = find_zip64_locator(file, end->position);
  if (!locator) return base::Unexpected(std::move(locator).error());
  if (*locator) return locate_zip64(file, *end, **locator);

  // Without ZIP64 the directory ends where the end record starts; whatever lies in
  // front of its stated offset is data prepended to the archive.
  const std::uint64_t size = end->directory_size;
  const std::uint64_t offset = end->directory_offset;
  if (end->position < size || end->position - size < offset) {
    return base::Unexpected(Error(Detail::InvalidDirectoryBounds));
  }
  DirectoryLocation location;
  location.archive_offset = end->position - size - offset;
  location.directory_start = offset + location.archive_offset;
  location.entry_count = end->entries_on_disk;
  location.end_record_position = end->position;
  return location;
}

}  // namespace zip
