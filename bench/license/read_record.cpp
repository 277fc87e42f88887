// Reads a license.toml file into a LicenseData, as the tool does after unpacking, and
// prints the metric count; the benchmark times it against unzip -p of the same entry.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/large_memory.h"
#include "base/text_sink.h"
#include "base/unique_fd.h"
#include "license/license_data.h"
#include "license/record.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_record LICENSE_TOML\n");
    return 2;
  }
  base::UniqueFd fd(open(argv[1], O_RDONLY | O_CLOEXEC));
  if (!fd) {
    std::perror(argv[1]);
    return 1;
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) {
    std::perror("fstat");
    return 1;
  }
  base::LargeBuffer text;
  if (!text.reserve(static_cast<std::size_t>(info.st_size))) {
    std::fputs("out of memory\n", stderr);
    return 1;
  }
  std::size_t done = 0;
  while (done < text.capacity()) {
    const ssize_t got = read(fd.get(), text.data() + done, text.capacity() - done);
    if (got < 0) {
      std::perror("read");
      return 1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  text.set_size(done);
  auto record = license::read_license_record(std::move(text));
  if (!record) {
    std::fputs(base::to_string(record.error()).c_str(), stderr);
    return 1;
  }
  const license::LicenseData data = license::license_data_from_record(std::move(*record));
  std::printf("%zu\n", data.metrics().size());
  return 0;
}
