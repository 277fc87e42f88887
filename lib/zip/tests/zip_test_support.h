// Shared by the zip tests: archives in memory files, and one text per outcome.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_sink.h"
#include "base/unique_fd.h"
#include "zip/archive.h"

namespace zip_test {

// A readable, seekable descriptor holding `bytes`.
inline base::UniqueFd memory_file(std::string_view bytes) {
  base::UniqueFd fd(::memfd_create("zip_test", MFD_CLOEXEC));
  std::size_t done = 0;
  while (fd && done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n <= 0) return base::UniqueFd();
    done += static_cast<std::size_t>(n);
  }
  return fd;
}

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
  return outcome(memory_file(bytes), name);
}

}  // namespace zip_test
