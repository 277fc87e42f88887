/* Runs a command with transparent huge pages off, so that each page fault maps one base
 * page, and prints the memory it faulted in: its minor faults times the page size, the
 * pages of its program file included, on standard error. Usage: bench_touched COMMAND [ARG...] */
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  /* Inherited by the child and kept across its exec. */
  if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) return 2;
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) return 2;
  fprintf(stderr, "%ld\n", usage.ru_minflt * sysconf(_SC_PAGESIZE));
  return 0;
}
