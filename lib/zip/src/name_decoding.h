// Decoding entry names: UTF-8 (flag bit 11) or IBM code page 437.
#pragma once

#include <string>
#include <string_view>

#include "base/swar.h"

namespace zip {

// True when every byte is ASCII, so that the name reads the same in both encodings.
// Inline, with decode_name's shortcut, for the directory walk (see CentralDirectory::read).
inline bool is_ascii(std::string_view bytes) noexcept {
  std::size_t i = 0;
  for (; i + base::swar::word_bytes <= bytes.size(); i += base::swar::word_bytes) {
    if (base::swar::non_ascii_bytes(base::swar::load(bytes.data() + i)) != 0) return false;
  }
  for (; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  }
  return true;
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
