/*
 * Gives an ArchiveError its kind and its message. Both come from one switch, describe, which pairs
 * each Detail with its kind and its text, so a reason's kind and its prefix always agree. kind and
 * render each visit the stored cause. An I/O cause is Io and prints its own text, a Detail takes
 * its kind from describe, and MissingEntry is NotFound with a fixed sentence.
 */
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
  // Reached only for a value outside the enumerators, such as one cast from an integer. It then
  // reads as Malformed with no text.
  return {malformed, ""};
}

std::string_view prefix(ArchiveError::Kind kind) {
  switch (kind) {
    case ArchiveError::Kind::Malformed:
      return "invalid Zip archive: ";
    case ArchiveError::Kind::Unsupported:
      return "unsupported Zip archive: ";
    case ArchiveError::Kind::Io:
    case ArchiveError::Kind::NotFound:
      break;
  }
  // Io and NotFound have no prefix because their text stands alone.
  return "";
}

// The one place where a cause decides the kind.
struct KindOf {
  ArchiveError::Kind operator()(const base::IoError&) const { return ArchiveError::Kind::Io; }
  // A Detail's kind comes from the same table as its text. MultiDisk, for example, is Unsupported
  // and renders after "unsupported Zip archive: ".
  ArchiveError::Kind operator()(ArchiveError::Detail detail) const { return describe(detail).kind; }
  ArchiveError::Kind operator()(ArchiveError::MissingEntry) const {
    return ArchiveError::Kind::NotFound;
  }
};

struct Render {
  base::TextSink& sink;
  base::Result<void, base::OsError> operator()(const base::IoError& io) const {
    return io.render(sink);
  }
  base::Result<void, base::OsError> operator()(ArchiveError::Detail detail) const {
    const DetailText described = describe(detail);
    // PasswordRequired, for example, renders as "unsupported Zip archive: Password required to
    // decrypt file".
    return base::write_parts(sink, prefix(described.kind), described.text);
  }
  base::Result<void, base::OsError> operator()(ArchiveError::MissingEntry) const {
    return sink.write("specified file not found in archive");
  }
};

}  // namespace

// Derived on each call from the variant's active alternative; no kind is stored.
ArchiveError::Kind ArchiveError::kind() const { return std::visit(KindOf{}, cause_); }

std::optional<ArchiveError::Detail> ArchiveError::detail() const {
  // get_if returns null unless a Detail is the active alternative, so I/O and missing-entry errors
  // give an empty optional.
  if (const Detail* detail = std::get_if<Detail>(&cause_)) return *detail;
  return std::nullopt;
}

std::optional<base::IoError> ArchiveError::io_error() const {
  if (const base::IoError* io = std::get_if<base::IoError>(&cause_)) return *io;
  return std::nullopt;
}

// A write failure in the sink comes back as the OS error that Render returns.
base::Result<void, base::OsError> ArchiveError::render(base::TextSink& sink) const {
  return std::visit(Render{sink}, cause_);
}

}  // namespace zip
