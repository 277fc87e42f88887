// What a failed write to standard output ends in when the reader has closed the pipe.
#pragma once

#include "base/os_error.h"

namespace cli {

// Holds SIGPIPE back for the rest of the run, so that a write to a closed pipe fails with
// EPIPE as a value instead of ending the process in the middle of it. The disposition the
// process was started with stays as it was, for end_if_reader_left to read.
void hold_back_pipe_signal();

// A write to standard output that failed with EPIPE: the reader chose to stop reading.
// Under the default disposition of SIGPIPE that is nothing to report: ends the process by
// SIGPIPE, as the standard tools end there, with nothing written to standard error. A
// caller that ignores SIGPIPE has asked for the failed write instead, and the call
// returns, as it does for every other error, for the caller to report it.
void end_if_reader_left(const base::OsError& error);

}  // namespace cli
