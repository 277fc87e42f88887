/*
 * Creates an anonymous in-memory file, closed on exec, holding the given bytes. Any failure prints
 * the errno message and aborts.
 */
#include "test_support/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace test_support {
namespace {

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

base::UniqueFd memory_file(std::string_view bytes) {
  base::UniqueFd fd(::memfd_create("test_support", MFD_CLOEXEC));
  if (!fd) fail("memfd_create");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("writing a memory file");
    done += static_cast<std::size_t>(n);
  }
  // The file offset is left at the end of the data, so readers must seek back or use positioned
  // reads.
  return fd;
}

}  // namespace test_support
