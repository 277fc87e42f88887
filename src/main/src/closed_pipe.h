// What a failed write to standard output ends in when the reader has closed the pipe.
#pragma once

#include "base/os_error.h"

namespace cli {

// A write to standard output that failed with EPIPE: the reader chose to stop reading,
// which is nothing to report. Ends the process by SIGPIPE, as the standard tools end
// there, with nothing written to standard error. Returns for every other error, which the
// caller reports.
void end_if_reader_left(const base::OsError& error);

}  // namespace cli
