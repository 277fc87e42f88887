#include "closed_pipe.h"

#include <signal.h>

#include <cerrno>
#include <csignal>

namespace cli {

void end_if_reader_left(const base::OsError& error) {
  if (error.number() != EPIPE) return;
  // The run ignores SIGPIPE so that every write fails as a value, and the process may have
  // been started with the signal ignored or blocked as well: undo all three, so that the
  // signal's default action ends the process here.
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
  std::raise(SIGPIPE);
  // Not reached; were the signal to return, the failure is reported as any other.
}

}  // namespace cli
