// KeySegment: one segment of a key as read, before it becomes an Entry.
#pragma once

#include <cstdint>
#include <string_view>

namespace toml::detail {

// How the written form relates to the resolved text; Entry::key_span depends on it.
enum KeyForm : std::uint8_t {
  KeyBare = 0,    // written exactly as the text
  KeyQuoted = 1,  // the text between two quotes
  KeyOwned = 2,   // resolved into the arena; the written length sits in the 4 bytes before
};

struct KeySegment {
  std::string_view text;  // resolved; points into the document text or the arena
  std::uint32_t begin = 0;
  std::uint32_t end = 0;  // bytes of the segment as written, quotes included
  KeyForm form = KeyBare;
};

}  // namespace toml::detail
