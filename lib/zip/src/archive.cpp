/*
 * Opens a ZIP archive and hands out readers for its entries. open measures the file, locates the
 * central directory through the end records, and reads the directory once into a CentralDirectory
 * that the archive keeps. open_entry looks a name up there and rereads the entry's local header to
 * find where its data starts. It then checks the flags and the method before building an
 * EntryReader that uses the archive's own descriptor.
 */
#include "zip/archive.h"

#include <array>
#include <cerrno>
#include <utility>

#include "central_directory.h"
#include "decoder.h"
#include "end_record.h"
#include "file_view.h"
#include "format.h"
#include "le_cursor.h"

namespace zip {
namespace {

using Detail = ArchiveError::Detail;

// The entry's data follows its local header, whose name and extra field lengths may
// differ from the central header's; its other fields are not consulted.
base::Result<std::uint64_t, ArchiveError> find_data_start(const FileView& file,
                                                          std::uint64_t header_offset) {
  std::array<char, format::local_header_length> raw;
  auto got = file.read_some(header_offset, raw);
  if (!got) return base::Unexpected(ArchiveError(std::move(got).error()));
  // Fewer than four bytes cannot show the marker, so this counts as a truncated file rather than a
  // bad header.
  if (*got < 4) return base::Unexpected(ArchiveError(base::IoError::unexpected_eof()));
  LeCursor cursor(std::string_view(raw.data(), *got));
  if (cursor.u32() != format::local_header_signature) {
    return base::Unexpected(ArchiveError(Detail::InvalidLocalHeader));
  }
  // The marker is tested before the full length. A short tail that starts with the wrong marker
  // therefore reports InvalidLocalHeader, not end of file.
  if (*got < raw.size()) return base::Unexpected(ArchiveError(base::IoError::unexpected_eof()));
  cursor.skip(format::local_header_name_length_at - 4);
  const std::uint16_t name_length = cursor.u16();
  const std::uint16_t extra_length = cursor.u16();
  const std::uint64_t start =
      header_offset + format::local_header_length + name_length + extra_length;
  // Past what a seek accepts the data cannot be reached.
  if (start > FileView::max_offset)
    return base::Unexpected(ArchiveError(base::IoError(base::OsError(EINVAL))));
  return start;
}

}  // namespace

Archive::Archive(base::UniqueFd file, std::uint64_t size,
                 std::unique_ptr<CentralDirectory> directory)
    : file_(std::move(file)), size_(size), directory_(std::move(directory)) {}

Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;
Archive::~Archive() = default;

base::Result<Archive, ArchiveError> Archive::open(base::UniqueFd file) {
  // Owned here, so that every failure below closes the file before returning.
  base::UniqueFd owned = std::move(file);
  auto size = FileView::size_of(owned.get());
  if (!size) return base::Unexpected(ArchiveError(std::move(size).error()));
  const FileView view(owned.get(), *size);
  auto location = locate_central_directory(view);
  if (!location) return base::Unexpected(std::move(location).error());
  auto directory = CentralDirectory::read(view, *location);
  if (!directory) return base::Unexpected(std::move(directory).error());
  return Archive(std::move(owned), *size,
                 std::make_unique<CentralDirectory>(std::move(directory).value()));
}

std::size_t Archive::entry_count() const { return directory_->size(); }

base::Result<EntryReader, ArchiveError> Archive::open_entry(std::string_view name) const {
  const FileView view(file_.get(), size_);
  auto found = directory_->find(view, name);
  if (!found) return base::Unexpected(std::move(found).error());
  // A lookup that succeeds but finds nothing is NotFound; a failed lookup keeps its own error.
  if (!*found) return base::Unexpected(ArchiveError::not_found());
  const EntryRecord& entry = **found;
  if ((entry.flags & format::flag_encrypted) != 0) {
    return base::Unexpected(ArchiveError(Detail::PasswordRequired));
  }
  // Checked before find_data_start reads at this offset and adds lengths to it.
  if (entry.header_offset > FileView::max_offset) {
    return base::Unexpected(ArchiveError(base::IoError(base::OsError(EINVAL))));
  }
  auto data_start = find_data_start(view, entry.header_offset);
  if (!data_start) return base::Unexpected(std::move(data_start).error());
  const Decoder* decoder = find_decoder(entry.method);
  // The AES method has no decoder but is let through here, so the check below reports it as
  // AesNeedsPassword rather than MethodUnsupported.
  if (entry.method != format::method_aes && decoder == nullptr) {
    return base::Unexpected(ArchiveError(Detail::MethodUnsupported));
  }
  // Its encryption flag may be clear, but AES data cannot be read without a password.
  if (entry.aes) return base::Unexpected(ArchiveError(Detail::AesNeedsPassword));
  // The reader gets the raw descriptor, not ownership, so it stays valid only while this archive
  // lives.
  return EntryReader(EntryReader::Location{file_.get(), size_, *data_start, entry.compressed_size,
                                           entry.uncompressed_size, entry.crc32, decoder});
}

}  // namespace zip
