/*
 * Applies a central header's extra field to its entry. It then requires an AES-method entry to
 * have gained AES details and fails with AesWithoutExtraField otherwise.
 */
#include "central_header.h"

#include "extra_field.h"

namespace zip {

base::Result<void, ArchiveError> apply_central_extra_field(std::string_view extra,
                                                           EntryRecord& entry) {
  if (!extra.empty()) {
    if (auto applied = apply_extra_field(extra, entry); !applied) return applied;
  }
  if (entry.method == format::method_aes && !entry.aes) {
    return base::Unexpected(ArchiveError(ArchiveError::Detail::AesWithoutExtraField));
  }
  return {};
}

}  // namespace zip
