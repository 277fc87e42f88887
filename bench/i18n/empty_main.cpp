// The baseline: a C++ process that loads the same runtime, writes a line and exits.
#include <unistd.h>

#include <string>

int main(int argc, char**) {
  const std::string line(static_cast<std::size_t>(argc), '\n');
  return write(1, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}
