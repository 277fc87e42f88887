/*
 * Runs toml++ on a text and returns a count, turning a thrown parse_error into 0.
 */
#include "tomlpp.h"

#include <toml++/toml.h>

namespace bench {

std::size_t tomlpp_parse(std::string_view text, bool count_entries) {
  try {
    const auto table = ::toml::parse(text);
    if (!count_entries) return table.size();
    std::size_t entries = 0;
    for (const auto& [key, value] : table) {
      // Root values that are not tables add nothing.
      if (const auto* sub = value.as_table()) entries += sub->size();
    }
    return entries;
  } catch (const ::toml::parse_error&) {
    return 0;
  }
}

}  // namespace bench
