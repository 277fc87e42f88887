// Parses one file with the reader named on the command line, for whole-process timing
// and peak memory: parse_file ours|tomlpp|read FILE. Prints entry count and peak RSS.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "toml/parse.h"
#include "tomlpp.h"

namespace {

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: parse_file ours|tomlpp|read FILE\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = std::move(buffer).str();
  const long after_read = peak_kib();
  std::size_t entries = 0;
  if (std::strcmp(argv[1], "ours") == 0) {
    const auto document = toml::parse(text);
    if (!document) {
      std::fprintf(stderr, "%s\n", document.error().message.c_str());
      return 1;
    }
    for (const auto& entry : document->root()) entries += entry.value().as_table().size();
  } else if (std::strcmp(argv[1], "tomlpp") == 0) {
    entries = bench::tomlpp_parse(text, true);
  }
  std::printf("%zu entries, %zu bytes, peak RSS %ld KiB after reading, %ld KiB after parsing\n",
              entries, text.size(), after_read, peak_kib());
  return 0;
}
