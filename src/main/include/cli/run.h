// The run sequence: command line, resources, package, summary or error report.
#pragma once

namespace cli {

// Runs the tool once and returns the process exit status.
int run(int argc, const char* const* argv);

}  // namespace cli
