// toml++ behind one function, in a file of its own: it also uses the namespace toml.
#pragma once

#include <cstddef>
#include <string_view>

namespace bench {

// Parses `text` with toml++ and returns the number of entries summed over the root's
// tables (0 when it fails).
std::size_t tomlpp_parse(std::string_view text, bool count_entries);

}  // namespace bench
