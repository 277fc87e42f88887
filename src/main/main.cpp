// Entry point of license-summary.
#include "command_line.h"

int main(int argc, char** argv) {
  const cli::CommandLineArgs args = cli::parse_command_line(argc, argv);
  (void)args;
  return 0;
}
