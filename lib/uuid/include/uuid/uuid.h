// Uuid: a 128-bit identifier (RFC 4122), its text forms and version-4 ids.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace uuid {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  const Bytes& bytes() const { return bytes_; }

  // The canonical text: 36 characters, hyphenated 8-4-4-4-12, lower-case digits.
  std::string to_string() const;

  friend bool operator==(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_;
};

// Reads 32 hexadecimal digits, the hyphenated form 8-4-4-4-12, the hyphenated form in
// braces, or the hyphenated form after "urn:uuid:"; digits in either case. Any other
// text gives nullopt.
std::optional<Uuid> parse_uuid(std::string_view text);

// The version-4 (random) UUID made of 16 random bytes: the version and variant bits
// are set, all others kept.
Uuid uuid_v4_from_random(Uuid::Bytes random);

}  // namespace uuid
