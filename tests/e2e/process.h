// Runs a program with an exact argument vector and environment and collects what it did.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal number
};

// Runs `path` with exactly `argv` (argv[0] included; may be empty) and `env`, standard
// input from /dev/null and standard output into `stdout_path` when one is given
// (`out` then stays empty). `in_child`, when given, runs in the child just before the exec
// (to set a resource limit there). Aborts the test process only on a failed fork or pipe.
ProcessResult run_process(const std::string& path, const std::vector<std::string>& argv,
                          const std::vector<std::string>& env, const std::string& stdout_path = "",
                          const std::function<void()>& in_child = {});

// Runs `path` as run_process does, with standard output a pipe whose reader leaves early:
// it closes the read end once `lines` lines have come through (`out` holds what was read,
// at least those lines), or when `lines` is 0 before the program starts, so that its very
// first write finds no reader.
ProcessResult run_process_leaving_output(const std::string& path,
                                         const std::vector<std::string>& argv,
                                         const std::vector<std::string>& env, std::size_t lines,
                                         const std::function<void()>& in_child = {});

}  // namespace e2e
