// Reads a license.toml file into a LicenseData, as the tool does after unpacking, and
// prints the metric count; the benchmark times it against unzip -p of the same entry.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      std::perror("read");
      return 1;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  auto record = license::read_license_record(text);
  if (!record) {
    std::fputs(base::to_string(record.error()).c_str(), stderr);
    return 1;
  }
  const license::LicenseData data = license::license_data_from_record(std::move(*record));
  std::printf("%zu\n", data.metric_list().size());
  return 0;
}
