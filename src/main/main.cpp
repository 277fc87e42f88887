// Entry point of license-summary.
#include <unistd.h>

#include <new>

#include "cli/run.h"

int main(int argc, char** argv) {
  // Failures are values everywhere below, running out of memory in the reading of a
  // record included; this is the last net, for memory running out anywhere else (or a
  // bug), which may not end the process without a report either.
  try {
    return cli::run(argc, argv);
  } catch (const std::bad_alloc&) {
    static constexpr char message[] = "Unexpected error!: Cannot allocate memory (os error 12)\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
  } catch (...) {
    static constexpr char message[] = "Unexpected error!: internal error\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
  }
  return 1;
}
