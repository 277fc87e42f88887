// Parses one file with the reader named on the command line, for whole-process timing
// and peak memory: parse_file ours|tomlpp|read FILE. Prints the entry count and how much
// the peak resident size grew while parsing, against the size of the text.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "base/text_sink.h"
#include "toml/parse.h"
#include "tomlpp.h"

namespace {

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool read_file(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  text.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  return static_cast<bool>(in.read(text.data(), static_cast<std::streamsize>(text.size())));
}

}  // namespace

int main(int argc, char** argv) {
  std::string text;
  if (argc != 3 || !read_file(argv[2], text)) {
    std::fprintf(stderr, "usage: parse_file ours|tomlpp|read FILE\n");
    return 2;
  }
  const long before = peak_kib();
  std::size_t entries = 0;
  if (std::strcmp(argv[1], "ours") == 0) {
    const auto document = toml::parse(text);
    if (!document) {
      std::fprintf(stderr, "%s\n", base::to_string(document.error()).c_str());
      return 1;
    }
    for (const auto& entry : document->root()) entries += entry.value().as_table().size();
  } else if (std::strcmp(argv[1], "tomlpp") == 0) {
    entries = bench::tomlpp_parse(text, true);
  }
  const long grown = peak_kib() - before;
  std::printf("%-6s %zu entries, text %zu KiB, peak RSS %ld KiB, grew %ld KiB = %.2f x text\n",
              argv[1], entries, text.size() / 1024, peak_kib(), grown,
              static_cast<double>(grown) * 1024.0 / static_cast<double>(text.size()));
  return 0;
}
