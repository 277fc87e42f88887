/*
 * Opens the ZIP archive on the given descriptor, finds the named entry, reads it as text, parses
 * that text as a license record and converts the record to license data. The first stage that
 * fails ends the call, with its error wrapped in a LicenseError whose kind follows from the
 * error's type.
 */
#include "package/unpack_license.h"

#include <string>
#include <utility>

#include "license/record.h"
#include "zip/archive.h"

namespace package {

base::Result<license::LicenseData, LicenseError> unpack_license(base::UniqueFd file,
                                                                std::string_view entry_name) {
  auto archive = zip::Archive::open(std::move(file));
  if (!archive) return base::Unexpected(LicenseError(std::move(archive).error()));

  auto entry = archive->open_entry(entry_name);
  if (!entry) return base::Unexpected(LicenseError(std::move(entry).error()));

  auto text = std::move(*entry).read_text();
  if (!text) return base::Unexpected(LicenseError(std::move(text).error()));

  auto record = license::read_license_record(std::move(*text));
  if (!record) return base::Unexpected(LicenseError(std::move(record).error()));
  return license::license_data_from_record(std::move(*record));
}

}  // namespace package
