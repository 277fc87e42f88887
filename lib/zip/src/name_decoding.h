// Decoding entry names: UTF-8 (flag bit 11) or IBM code page 437.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/swar.h"

namespace zip {

// True when every byte is ASCII, so that the name reads the same in both encodings.
// Inline, with decode_name's shortcut, for the directory walk (see CentralDirectory::read).
// Loads of fixed size cover the bytes, the last overlapping the ones before it, as the
// hash of base/hash.h reads them; a test in the loop keeps it a loop of plain words.
inline bool is_ascii(std::string_view bytes) noexcept {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  if (n >= base::swar::word_bytes) {
    for (std::size_t i = 0; i + base::swar::word_bytes < n; i += base::swar::word_bytes) {
      if (base::swar::non_ascii_bytes(base::swar::load(p + i)) != 0) return false;
    }
    return base::swar::non_ascii_bytes(base::swar::load(p + n - base::swar::word_bytes)) == 0;
  }
  const auto load_four = [](const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return base::swar::Word{word};
  };
  base::swar::Word gathered = 0;
  if (n >= 4) {
    gathered = load_four(p) | load_four(p + n - 4);
  } else if (n > 0) {
    gathered = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) |
               static_cast<unsigned char>(p[n - 1]);
  }
  return base::swar::non_ascii_bytes(gathered) == 0;
}

// Appends `raw` decoded as code page 437: 0x00-0x7F as themselves, 0x80-0xFF through
// the code page's table.
void append_cp437(std::string& out, std::string_view raw);

// An entry name as text: UTF-8 when `utf8` (flag bit 11) is set, ill-formed sequences
// replaced by U+FFFD; code page 437 otherwise. Returns `raw` itself when decoding
// changes nothing, else the decoded name, kept in `scratch`.
std::string_view decode_non_ascii_name(std::string_view raw, bool utf8, std::string& scratch);
inline std::string_view decode_name(std::string_view raw, bool utf8, std::string& scratch) {
  return is_ascii(raw) ? raw : decode_non_ascii_name(raw, utf8, scratch);
}

}  // namespace zip
