/*
 * Converts between the 16 bytes of a Uuid and its text forms, and sets the version-4 bits. Parsing
 * picks the form by the text's length alone. parse_digits then checks every character and packs
 * two hex digits into each byte. to_string writes hyphens at the same positions the parser
 * expects, so its output always parses back.
 */
#include "uuid/uuid.h"

#include <cstddef>

namespace uuid {
namespace {

constexpr std::string_view hex_digits = "0123456789abcdef";
constexpr std::string_view urn_prefix = "urn:uuid:";
// Where the hyphenated form has its hyphens.
constexpr std::size_t hyphen_positions[] = {8, 13, 18, 23};
constexpr std::size_t hyphenated_length = 36;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_hyphen_position(std::size_t i) {
  for (std::size_t p : hyphen_positions) {
    if (p == i) return true;
  }
  return false;
}

// 32 digits, with hyphens where the hyphenated form has them when `hyphenated`.
std::optional<Uuid> parse_digits(std::string_view text, bool hyphenated) {
  Uuid::Bytes bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (hyphenated && is_hyphen_position(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = hex_value(text[i]);
    if (value < 0) return std::nullopt;
    // Even-numbered digits go to the high nibble: the text "7c" gives 7 << 4 and then | 0xC, so
    // byte 0 becomes 0x7C.
    const unsigned shift = nibble % 2 == 0 ? 4U : 0U;
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (unsigned(value) << shift));
    ++nibble;
  }
  return Uuid(bytes);
}

}  // namespace

std::string Uuid::to_string() const {
  std::string text;
  text.reserve(hyphenated_length);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // The test uses the number of characters already written. After four bytes the text is 8 long,
    // so a hyphen goes first. The next hyphen comes at 13, once two more bytes and the first
    // hyphen are in.
    if (is_hyphen_position(text.size())) text += '-';
    text += hex_digits[bytes_[i] >> 4];
    text += hex_digits[bytes_[i] & 0x0F];
  }
  return text;
}

std::optional<Uuid> parse_uuid(std::string_view text) {
  switch (text.size()) {
    case 32:
      return parse_digits(text, false);
    case hyphenated_length:
      return parse_digits(text, true);
    case hyphenated_length + 2:
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return parse_digits(text.substr(1, hyphenated_length), true);
    // 9 + 36 = 45 characters. The prefix match is case-sensitive, so "URN:UUID:" is refused.
    case hyphenated_length + urn_prefix.size():
      if (!text.starts_with(urn_prefix)) return std::nullopt;
      return parse_digits(text.substr(urn_prefix.size()), true);
    default:
      return std::nullopt;
  }
}

Uuid uuid_v4_from_random(Uuid::Bytes random) {
  // RFC 4122 section 4.4: version 4 in the high nibble of byte 6, variant 10 in the
  // top bits of byte 8.
  random[6] = static_cast<std::uint8_t>((random[6] & 0x0F) | 0x40);
  random[8] = static_cast<std::uint8_t>((random[8] & 0x3F) | 0x80);
  return Uuid(random);
}

}  // namespace uuid
