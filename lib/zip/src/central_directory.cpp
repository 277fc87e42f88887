#include "central_directory.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "base/utf8.h"
#include "buffer.h"
#include "extra_field.h"
#include "format.h"
#include "le_cursor.h"
#include "name_decoding.h"

namespace zip {
namespace {

using Detail = ArchiveError::Detail;

// The directory's bytes, read with one pread for the size the end record states and
// extended only if the headers run on past it (a directory the end record undersells).
class DirectoryBytes {
 public:
  DirectoryBytes(const FileView& file, std::uint64_t start, std::string& bytes)
      : file_(file),
        start_(start),
        available_(file.size() > start ? file.size() - start : 0),
        bytes_(bytes) {}

  // Makes the bytes [0, end) available; fails if the file ends first.
  base::Result<void, base::IoError> ensure(std::uint64_t end) {
    if (end <= bytes_.size()) return {};
    if (end > available_) return base::Unexpected(base::IoError::unexpected_eof());
    return load(
        std::max<std::uint64_t>(end, std::min<std::uint64_t>(available_, bytes_.size() * 2)));
  }

  base::Result<void, base::IoError> load(std::uint64_t end) {
    end = std::min(end, available_);
    const std::size_t old = bytes_.size();
    if (end <= old) return {};
    if (auto grown = resize_buffer(bytes_, static_cast<std::size_t>(end)); !grown) return grown;
    return file_.read_exact(start_ + old, std::span(bytes_.data() + old, bytes_.size() - old));
  }

 private:
  const FileView& file_;
  std::uint64_t start_;
  std::uint64_t available_;
  std::string& bytes_;
};

ArchiveError io_failure(base::IoError error) { return ArchiveError(error); }

}  // namespace

base::Result<CentralDirectory, ArchiveError> CentralDirectory::read(
    const FileView& file, const DirectoryLocation& location) {
  if (location.directory_start > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return base::Unexpected(ArchiveError(Detail::DirectoryUnreachable));
  }
  CentralDirectory directory;
  DirectoryBytes bytes(file, location.directory_start, directory.raw_);
  if (location.entry_count > 0) {
    if (auto loaded = bytes.load(location.directory_size); !loaded) {
      return base::Unexpected(io_failure(std::move(loaded).error()));
    }
  }
  // Reserve only for a count the file could hold, so a forged count costs nothing.
  const std::uint64_t count = location.entry_count;
  const std::uint64_t room =
      file.size() > location.directory_start
          ? (file.size() - location.directory_start) / format::central_header_length
          : 0;
  if (count <= location.end_record_position && count <= room) {
    directory.entries_.reserve(static_cast<std::size_t>(count));
  }

  std::uint64_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (auto got = bytes.ensure(at + 4); !got) return base::Unexpected(io_failure(got.error()));
    const std::string_view raw(directory.raw_);
    LeCursor signature(raw.substr(static_cast<std::size_t>(at), 4));
    if (signature.u32() != format::central_header_signature) {
      return base::Unexpected(ArchiveError(Detail::InvalidCentralHeader));
    }
    if (auto got = bytes.ensure(at + format::central_header_length); !got) {
      return base::Unexpected(io_failure(got.error()));
    }
    LeCursor header(
        std::string_view(directory.raw_)
            .substr(static_cast<std::size_t>(at) + 4, format::central_header_length - 4));
    EntryRecord entry;
    header.skip(4);  // versions made by and needed
    entry.flags = header.u16();
    entry.method = header.u16();
    header.skip(4);  // modification time and date
    entry.crc32 = header.u32();
    entry.compressed_size = header.u32();
    entry.uncompressed_size = header.u32();
    const std::uint16_t name_length = header.u16();
    const std::uint16_t extra_length = header.u16();
    const std::uint16_t comment_length = header.u16();
    header.skip(2 + 2 + 4);  // disk number, internal and external attributes
    entry.header_offset = header.u32();

    const std::uint64_t name_at = at + format::central_header_length;
    const std::uint64_t next = name_at + name_length + extra_length + comment_length;
    if (auto got = bytes.ensure(next); !got) return base::Unexpected(io_failure(got.error()));
    const std::string_view all(directory.raw_);
    const std::string_view name = all.substr(static_cast<std::size_t>(name_at), name_length);
    const std::string_view extra =
        all.substr(static_cast<std::size_t>(name_at) + name_length, extra_length);

    // Most names are ASCII, or valid UTF-8 under flag bit 11: they stay in the raw bytes.
    const bool utf8 = (entry.flags & format::flag_utf8_name) != 0;
    if (is_ascii(name) || (utf8 && base::is_valid_utf8(name))) {
      entry.name_offset = name_at;
      entry.name_length = name_length;
    } else {
      const std::size_t start = directory.decoded_names_.size();
      if (utf8) {
        directory.decoded_names_ += base::utf8_lossy(name);
      } else {
        append_cp437(directory.decoded_names_, name);
      }
      entry.name_offset = start;
      entry.name_length = static_cast<std::uint32_t>(directory.decoded_names_.size() - start);
      entry.name_decoded = true;
    }

    if (auto applied = apply_extra_field(extra, entry); !applied) {
      return base::Unexpected(std::move(applied).error());
    }
    if (entry.method == format::method_aes && !entry.aes) {
      return base::Unexpected(ArchiveError(Detail::AesWithoutExtraField));
    }
    if (entry.header_offset > UINT64_MAX - location.archive_offset) {
      return base::Unexpected(ArchiveError(Detail::HeaderOffsetTooLarge));
    }
    entry.header_offset += location.archive_offset;
    directory.entries_.push_back(entry);
    at = next;
  }

  directory.names_.build(directory.entries_.size(), [&directory](std::size_t index) {
    return directory.name(directory.entries_[index]);
  });
  return directory;
}

std::string_view CentralDirectory::name(const EntryRecord& entry) const {
  const std::string& store = entry.name_decoded ? decoded_names_ : raw_;
  return std::string_view(store).substr(static_cast<std::size_t>(entry.name_offset),
                                        entry.name_length);
}

const EntryRecord* CentralDirectory::find(std::string_view name) const {
  const auto index = names_.find(name, [this](std::size_t i) { return this->name(entries_[i]); });
  return index ? &entries_[*index] : nullptr;
}

}  // namespace zip
