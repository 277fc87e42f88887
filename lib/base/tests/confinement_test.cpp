#include "base/confinement.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "base/unique_fd.h"
#include "test_support/limited_child.h"

namespace {

// "allowed", or "refused" with the error number Landlock gives.
std::string outcome(bool ok) {
  if (ok) return "allowed";
  return errno == EACCES || errno == EPERM ? "refused" : "failed: " + std::to_string(errno);
}

// What a process confined under `abi` may still do, as the test's child reports it: the
// stand-in for a decoder that has been taken over.
std::string attempts_after_confining(int abi, const std::string& folder) {
  const std::string existing = folder + "/existing";
  const base::UniqueFd kept(::open(existing.c_str(), O_RDONLY | O_CLOEXEC));
  const base::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (!kept || !listener ||
      ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 1) != 0 ||
      ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return "setup failed";
  }

  std::string report = base::confine_to_open_files(abi) ? "confined" : "not confined";
  char byte = 0;
  report += "; read an open file: " + outcome(::pread(kept.get(), &byte, 1, 0) == 1);
  const base::UniqueFd opened(::open(existing.c_str(), O_RDONLY | O_CLOEXEC));
  report += "; open: " + outcome(static_cast<bool>(opened));
  const std::string created_path = folder + "/created";
  const base::UniqueFd created(
      ::open(created_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  report += "; create: " + outcome(static_cast<bool>(created));
  const base::UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  report += "; connect: " +
            outcome(client && ::connect(client.get(), reinterpret_cast<sockaddr*>(&address),
                                        sizeof address) == 0);
  report += "; signal the parent: " + outcome(::kill(::getppid(), 0) == 0);
  // Run in a grandchild, which inherits the confinement: exit status 0 when /bin/true ran.
  const pid_t child = ::fork();
  if (child == 0) {
    const char* const argv[] = {"/bin/true", nullptr};
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(errno == EACCES ? 1 : 2);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return report + "; exec: failed";
  }
  report += "; exec: ";
  report += WEXITSTATUS(status) == 0 ? "allowed" : WEXITSTATUS(status) == 1 ? "refused" : "failed";
  return report;
}

// What the report should say under `abi`: files and programs from ABI 1, TCP from ABI 4,
// signals to other processes from ABI 6.
std::string expected_under(int abi) {
  const auto from = [abi](int first) { return abi >= first ? "refused" : "allowed"; };
  return std::string(abi >= 1 ? "confined" : "not confined") +
         "; read an open file: allowed; open: " + from(1) + "; create: " + from(1) +
         "; connect: " + from(4) + "; signal the parent: " + from(6) + "; exec: " + from(1);
}

TEST(Confinement, RefusesFilesProgramsAndNetworkButKeepsOpenFiles) {
  char folder_template[] = "/tmp/confinement_test.XXXXXX";
  const char* folder_name = ::mkdtemp(folder_template);
  ASSERT_NE(folder_name, nullptr);
  const std::string folder = folder_name;
  const std::string existing = folder + "/existing";
  {
    const base::UniqueFd file(::open(existing.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file);
    ASSERT_EQ(::write(file.get(), "x", 1), 1);
  }
  const int kernel_abi = base::landlock_abi();
  // The kernel's own ABI, and a kernel without Landlock, which the run goes on without.
  for (const int abi : {kernel_abi, 0}) {
    SCOPED_TRACE("ABI " + std::to_string(abi));
    EXPECT_EQ(test_support::run_with_memory_limit(
                  std::size_t{256} << 20, [&] { return attempts_after_confining(abi, folder); }),
              expected_under(abi));
    ::unlink((folder + "/created").c_str());
  }
  ::unlink(existing.c_str());
  ::rmdir(folder.c_str());
  if (kernel_abi == 0) GTEST_SKIP() << "this kernel has no Landlock: only the unconfined row ran";
}

}  // namespace
