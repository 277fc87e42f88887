// zip_read_entry ARCHIVE ENTRY: writes the entry's text (CRC-checked, validated as
// UTF-8) to standard output, as `unzip -p ARCHIVE ENTRY` writes its bytes.
#include <fcntl.h>

#include <string>

#include "base/fd_sink.h"
#include "base/text_sink.h"
#include "base/unique_fd.h"
#include "zip/archive.h"

namespace {

int fail(const std::string& text) {
  (void)base::write_all(2, text + "\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: zip_read_entry ARCHIVE ENTRY");
  base::UniqueFd file(::open(argv[1], O_RDONLY | O_CLOEXEC));
  if (!file) return fail(base::to_string(base::OsError::last()));
  auto archive = zip::Archive::open(std::move(file));
  if (!archive) return fail(base::to_string(archive.error()));
  auto entry = archive->open_entry(argv[2]);
  if (!entry) return fail(base::to_string(entry.error()));
  auto text = std::move(*entry).read_text();
  if (!text) return fail(base::to_string(text.error()));
  if (!base::write_all(1, text->view())) return 1;
  return 0;
}
