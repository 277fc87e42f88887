// Decoding entry names: UTF-8 (flag bit 11) or IBM code page 437.
#pragma once

#include <string>
#include <string_view>

#include "base/swar.h"

namespace zip {

// True when every byte is ASCII, so that the name reads the same in both encodings.
// Inline, with decode_name's shortcut, for the directory walk (see CentralDirectory::read).
// The bytes are gathered into one word by loads of fixed size, the last overlapping the
// ones before it, and tested once.
inline bool is_ascii(std::string_view bytes) noexcept {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  base::swar::Word gathered = 0;
  if (n >= base::swar::word_bytes) {
    for (std::size_t i = 0; i + base::swar::word_bytes < n; i += base::swar::word_bytes) {
      gathered |= base::swar::load(p + i);
    }
    gathered |= base::swar::load(p + n - base::swar::word_bytes);
  } else {
    for (std::size_t i = 0; i < n; ++i) gathered |= static_cast<unsigned char>(p[i]);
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
