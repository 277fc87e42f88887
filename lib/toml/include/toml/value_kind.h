// ValueKind: the kinds of TOML value, and their names in messages.
#pragma once

#include <cstdint>
#include <string_view>

namespace toml {

enum class ValueKind : std::uint8_t {
  String,
  Integer,
  Float,
  Boolean,
  OffsetDateTime,
  LocalDateTime,
  LocalDate,
  LocalTime,
  Array,
  InlineTable,
  Table,
  ArrayOfTables,
};

// The readable name of a kind, as used in error messages: "string", "integer", "float",
// "boolean", "offset date-time", "local date-time", "local date", "local time", "array",
// "inline table", "table", "array of tables".
std::string_view kind_name(ValueKind kind);

}  // namespace toml
