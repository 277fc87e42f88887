#include "closed_pipe.h"

#include <signal.h>

#include <cerrno>
#include <csignal>

namespace cli {
namespace {

sigset_t pipe_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

}  // namespace

void hold_back_pipe_signal() {
  const sigset_t pipe_signal = pipe_signal_set();
  sigprocmask(SIG_BLOCK, &pipe_signal, nullptr);
}

void end_if_reader_left(const base::OsError& error) {
  if (error.number() != EPIPE) return;
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  // The signal of the failed write is pending: let it through with its default action. A
  // mask inherited from the caller is let go too, as a blocked signal is no choice made
  // for this process the way an ignored one is.
  std::signal(SIGPIPE, SIG_DFL);
  const sigset_t pipe_signal = pipe_signal_set();
  sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
  std::raise(SIGPIPE);
  // Not reached; were the signal to return, the failure is reported as any other.
}

}  // namespace cli
