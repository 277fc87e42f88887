/*
 * Runs a callback in a forked child whose address-space limit is its current mapped size plus a
 * given headroom, and returns the callback's string through a pipe. The parent reads until end of
 * file, then waits for the child and returns a message instead of the output if the child was
 * killed by a signal or exited nonzero. memory_limit_holds uses this to check that a large mapping
 * is refused under the limit.
 */
#include "test_support/limited_child.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/unique_fd.h"

namespace test_support {
namespace {

// The bytes of address space the process has mapped now.
std::size_t mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Retries on EINTR, but gives up silently on any other error or a zero-byte write, so the reader
// may get truncated text.
void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// End of file arrives only once every copy of the write end is closed.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string run_with_memory_limit(std::size_t headroom, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) {
    std::perror("pipe");
    std::abort();
  }
  base::UniqueFd reader(fds[0]);
  base::UniqueFd writer(fds[1]);
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  if (pid == 0) {
    reader.reset();
    // Measured inside the child after the fork. Only the soft limit is set, and the hard limit
    // stays unlimited.
    const rlimit limit{mapped_bytes() + headroom, RLIM_INFINITY};
    // The parent reports this as "child exited with status 125".
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
    write_all(writer.get(), body());
    ::_exit(0);
  }
  // Without closing the parent's own write end, read_all would never see end of file and would
  // block.
  writer.reset();
  std::string text = read_all(reader.get());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return "child killed by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0)
    return "child exited with status " + std::to_string(WEXITSTATUS(status));
  return text;
}

bool memory_limit_holds() {
  constexpr std::size_t headroom = std::size_t{16} << 20;
  return run_with_memory_limit(headroom, [] {
           // 16 × 16 MiB = 256 MiB, far past the headroom. MAP_NORESERVE means the refusal comes
           // from the address-space limit and not from memory commit.
           const std::size_t length = 16 * headroom;
           void* block = ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
           if (block == MAP_FAILED) return std::string("refused");
           ::munmap(block, length);
           return std::string("granted");
         }) == "refused";
}

}  // namespace test_support
