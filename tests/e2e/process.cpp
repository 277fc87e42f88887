/*
 * Runs a binary in a child process for end-to-end tests and collects its standard output, standard
 * error and exit status. The child reads /dev/null, writes stderr to a pipe, and writes stdout to
 * a pipe or a named file. An optional callback runs in the child just before execve. The parent
 * polls the pipes until each is done, then waits for the child. The stdout pipe can instead be
 * closed after a given number of lines, or before the fork when that number is zero.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace e2e {
namespace {

// Builds the null-terminated array execve expects. The pointers point into `texts`, which must
// outlive the array and must not be resized.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::size_t lines_in(const std::string& text) {
  return static_cast<std::size_t>(std::ranges::count(text, '\n'));
}

// What becomes of the child's standard output.
struct Output {
  std::string path;                        // a file to write to; else a pipe read here
  std::optional<std::size_t> leave_after;  // lines read before the pipe is closed
};

ProcessResult run(const std::string& path, const std::vector<std::string>& argv,
                  const std::vector<std::string>& env, const Output& output,
                  const std::function<void()>& in_child) {
  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC keeps these pipe ends out of the executed binary, while the child's dup2 copies lack
  // the flag and so survive execve.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) std::abort();
  // Closed before the fork, the read end is in no process at all when the child writes.
  const bool read_nothing = output.leave_after == std::size_t{0};
  if (read_nothing) close(out_pipe[0]);

  std::vector<std::string> argv_copy = argv;
  std::vector<std::string> env_copy = env;
  std::vector<char*> argv_pointers = pointers_to(argv_copy);
  std::vector<char*> env_pointers = pointers_to(env_copy);

  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    if (output.path.empty()) {
      dup2(out_pipe[1], STDOUT_FILENO);
    } else {
      // The file must already exist, since it is opened without O_CREAT and without truncation.
      dup2(open(output.path.c_str(), O_WRONLY), STDOUT_FILENO);
    }
    dup2(err_pipe[1], STDERR_FILENO);
    // The callback runs after the redirections, so it acts on the final descriptors, e.g. closing
    // STDOUT_FILENO leaves the child without standard output.
    if (in_child) in_child();
    execve(path.c_str(), argv_pointers.data(), env_pointers.data());
    // Exit status 127 marks an execve that failed.
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);

  ProcessResult result;
  // poll ignores entries with a negative descriptor, so a stdout sent to a file or already closed
  // is never waited on.
  pollfd fds[2] = {{read_nothing ? -1 : out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = read_nothing ? 1 : 2;
  const auto stop_reading = [&](int i) {
    close(fds[i].fd);
    fds[i].fd = -1;
    --open_count;
  };
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
        // Once enough lines are read the read end is closed, so the child's later writes hit a
        // pipe with no reader.
        if (i == 0 && output.leave_after && lines_in(result.out) >= *output.leave_after) {
          stop_reading(i);
        }
      } else if (n == 0 || errno != EINTR) {
        stop_reading(i);
      }
    }
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal is reported shell style as 128 plus the signal number, e.g. SIGALRM
  // (14) gives 142.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

}  // namespace

ProcessResult run_process(const std::string& path, const std::vector<std::string>& argv,
                          const std::vector<std::string>& env, const std::string& stdout_path,
                          const std::function<void()>& in_child) {
  return run(path, argv, env, Output{stdout_path, std::nullopt}, in_child);
}

ProcessResult run_process_leaving_output(const std::string& path,
                                         const std::vector<std::string>& argv,
                                         const std::vector<std::string>& env, std::size_t lines,
                                         const std::function<void()>& in_child) {
  return run(path, argv, env, Output{"", lines}, in_child);
}

}  // namespace e2e
