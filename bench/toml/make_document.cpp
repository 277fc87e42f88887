// Writes the benchmark document with N entries to a file: make_document N FILE.
#include <cstdio>
#include <cstdlib>

#include "document.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string text = metrics_document(std::strtoull(argv[1], nullptr, 10));
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
