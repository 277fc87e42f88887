// Shared by the zip tests: one text per outcome of opening and reading an entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_sink.h"
#include "base/unique_fd.h"
#include "test_support/memory_file.h"
#include "zip/archive.h"

namespace zip_test {

// "open: ", "entry: " or "read: " and the rendered error of the step that failed,
// or "text: " and the entry's text.
inline std::string outcome(base::UniqueFd file, std::string_view name) {
  auto archive = zip::Archive::open(std::move(file));
  if (!archive) return "open: " + base::to_string(archive.error());
  auto entry = archive->open_entry(name);
  if (!entry) return "entry: " + base::to_string(entry.error());
  auto text = std::move(*entry).read_text();
  if (!text) return "read: " + base::to_string(text.error());
  return "text: " + std::string(text->view());
}

inline std::string outcome(std::string_view bytes, std::string_view name) {
  return outcome(test_support::memory_file(bytes), name);
}

}  // namespace zip_test
