// ArchiveError: why a ZIP archive could not be opened or an entry could not be found.
#pragma once

#include <optional>
#include <variant>

#include "base/io_error.h"
#include "base/os_error.h"
#include "base/result.h"

namespace base {
class TextSink;
}

namespace zip {

class ArchiveError {
 public:
  enum class Kind {
    Io,           // a read or seek failed, or the file ended inside a record
    Malformed,    // the archive breaks the format
    Unsupported,  // the archive uses a feature this reader does not handle
    NotFound,     // no entry has the requested name
  };

  // The fixed reason of a Malformed or Unsupported error; each belongs to one kind.
  enum class Detail {
    InvalidZipHeader,
    NoEndRecord,
    MultiDisk,
    InvalidDirectoryBounds,
    NoRoomForZip64EndRecord,
    NoZip64EndRecord,
    DirectoryUnreachable,
    InvalidCentralHeader,
    AesLengthUnsupported,
    AesVendorInvalid,
    AesVersionInvalid,
    AesStrengthInvalid,
    AesWithoutExtraField,
    HeaderOffsetTooLarge,
    PasswordRequired,
    InvalidLocalHeader,
    MethodUnsupported,
    AesNeedsPassword,
  };

  // The cause of a NotFound error: nothing more to say.
  struct MissingEntry {};
  // One alternative per kind of cause; the kind follows from it (a Detail names its own).
  using Cause = std::variant<base::IoError, Detail, MissingEntry>;

  explicit ArchiveError(base::IoError io) : cause_(io) {}
  explicit ArchiveError(Detail detail) : cause_(detail) {}
  static ArchiveError not_found() { return ArchiveError(MissingEntry{}); }

  Kind kind() const;
  const Cause& cause() const { return cause_; }
  // The reason of a Malformed or Unsupported error; empty for the other kinds.
  std::optional<Detail> detail() const;
  // The cause of an Io error; empty for the other kinds.
  std::optional<base::IoError> io_error() const;

  // "invalid Zip archive: " or "unsupported Zip archive: " and the reason, the I/O
  // error's own text, or "specified file not found in archive".
  base::Result<void, base::OsError> render(base::TextSink& sink) const;

 private:
  explicit ArchiveError(MissingEntry missing) : cause_(missing) {}

  Cause cause_;
};

}  // namespace zip
