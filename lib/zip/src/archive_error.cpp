#include "zip/archive_error.h"

#include <string_view>

#include "base/text_sink.h"

namespace zip {
namespace {

struct DetailText {
  ArchiveError::Kind kind;
  std::string_view text;
};

// Every reason with the kind it belongs to.
DetailText describe(ArchiveError::Detail detail) {
  using D = ArchiveError::Detail;
  constexpr auto malformed = ArchiveError::Kind::Malformed;
  constexpr auto unsupported = ArchiveError::Kind::Unsupported;
  switch (detail) {
    case D::InvalidZipHeader:
      return {malformed, "Invalid zip header"};
    case D::NoEndRecord:
      return {malformed, "Could not find central directory end"};
    case D::MultiDisk:
      return {unsupported, "Support for multi-disk files is not implemented"};
    case D::InvalidDirectoryBounds:
      return {malformed, "Invalid central directory size or offset"};
    case D::NoRoomForZip64EndRecord:
      return {malformed, "File cannot contain ZIP64 central directory end"};
    case D::NoZip64EndRecord:
      return {malformed, "Could not find ZIP64 central directory end"};
    case D::DirectoryUnreachable:
      return {malformed, "Could not seek to start of central directory"};
    case D::InvalidCentralHeader:
      return {malformed, "Invalid Central Directory header"};
    case D::AesLengthUnsupported:
      return {unsupported, "AES extra data field has an unsupported length"};
    case D::AesVendorInvalid:
      return {malformed, "Invalid AES vendor"};
    case D::AesVersionInvalid:
      return {malformed, "Invalid AES vendor version"};
    case D::AesStrengthInvalid:
      return {malformed, "Invalid AES encryption strength"};
    case D::AesWithoutExtraField:
      return {malformed, "AES encryption without AES extra data field"};
    case D::HeaderOffsetTooLarge:
      return {malformed, "Archive header is too large"};
    case D::PasswordRequired:
      return {unsupported, "Password required to decrypt file"};
    case D::InvalidLocalHeader:
      return {malformed, "Invalid local file header"};
    case D::MethodUnsupported:
      return {unsupported, "Compression method not supported"};
    case D::AesNeedsPassword:
      return {unsupported, "AES encrypted file cannot be read without a password"};
  }
  return {malformed, ""};
}

std::string_view prefix(ArchiveError::Kind kind) {
  switch (kind) {
    case ArchiveError::Kind::Malformed:
      return "invalid Zip archive: ";
    case ArchiveError::Kind::Unsupported:
      return "unsupported Zip archive: ";
    case ArchiveError::Kind::NotFound:
      return "specified file not found in archive";
    case ArchiveError::Kind::Io:
      break;
  }
  return "";
}

}  // namespace

ArchiveError::Kind ArchiveError::kind() const {
  if (io_) return Kind::Io;
  if (detail_) return describe(*detail_).kind;
  return Kind::NotFound;
}

base::Result<void, base::OsError> ArchiveError::render(base::TextSink& sink) const {
  if (io_) return io_->render(sink);
  const Kind k = kind();
  if (auto written = sink.write(prefix(k)); !written) return written;
  if (!detail_) return {};
  return sink.write(describe(*detail_).text);
}

}  // namespace zip
