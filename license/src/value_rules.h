// How each kind of record field reads its TOML value; failures carry the value's range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "license/license_date.h"
#include "license/license_metric.h"
#include "license/toml_read_error.h"
#include "license/value_description.h"
#include "names/named_values.h"
#include "toml/document.h"
#include "uuid/uuid.h"

namespace license {

// The value as the "invalid type" and "invalid value" messages name it.
ValueDescription describe_value(const toml::Value& value);

// Each rule reads one value of the document `text`.
class ValueRules {
 public:
  explicit ValueRules(std::string_view text) : text_(text) {}

  // A TOML string.
  base::Result<std::string, TomlReadError> text(const toml::Value& value) const;
  // An integer from 0 to 4294967295.
  base::Result<std::uint32_t, TomlReadError> release_number(const toml::Value& value) const;
  // A string; nullopt when it is no UUID text, so that a fresh id takes its place.
  base::Result<std::optional<uuid::Uuid>, TomlReadError> license_id(const toml::Value& value) const;
  // A string read by date::read_date_lenient, whose messages are kept.
  base::Result<LicenseDate, TomlReadError> lenient_date(const toml::Value& value) const;
  // A string read by date::read_date_strict; with `unlimited_allowed`, also the float +inf
  // as the latest date.
  base::Result<LicenseDate, TomlReadError> strict_date(const toml::Value& value,
                                                       bool unlimited_allowed) const;
  // A table of metric limits, each an integer from 0 to 4294967295 or the float +inf
  // (unlimited), appended to `list` in the order of its entries. Names that are written as
  // they read stay byte ranges of the text when it is the list's source.
  base::Result<void, TomlReadError> metrics(const toml::Value& value,
                                            names::NamedValues& list) const;

 private:
  TomlReadError wrong_kind(const toml::Value& value, std::string_view expected) const;

  std::string_view text_;
};

}  // namespace license
