// hash_bytes: the hash of the byte strings that hash tables are keyed by.
#pragma once

#include <cstdint>
#include <string_view>

namespace base {

// A word-at-a-time multiplicative hash of `bytes`, fast for the short keys and names of
// documents and archives; not for defence against chosen collisions beyond what `seed`,
// which any caller may vary, gives. Equal bytes and seeds hash alike wherever the bytes lie.
std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t seed);

}  // namespace base
