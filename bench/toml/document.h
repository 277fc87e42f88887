// The benchmark document: one [metrics] table of `name = integer` entries.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// About 20 bytes per entry, as in a license record with many metrics.
inline std::string metrics_document(std::size_t entries) {
  std::string text = "[metrics]\n";
  text.reserve(entries * 21 + 16);
  char line[64];
  for (std::size_t i = 0; i < entries; ++i) {
    const int n = std::snprintf(line, sizeof line, "name_%06zu = %zu\n", i, (i * 7919) % 100000);
    text.append(line, static_cast<std::size_t>(n));
  }
  return text;
}
