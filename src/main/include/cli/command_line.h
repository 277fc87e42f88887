// The command line: the argument walk and the process-ending parse_command_line.
#pragma once

#include <span>
#include <string>
#include <variant>

namespace cli {

struct CommandLineArgs {
  std::string license_path;
};

// What ends the process before the run: help (standard output, status 0) or a
// usage error (standard error, status 1). `text` is written exactly as it stands.
struct EarlyExit {
  enum class Stream { Out, Err };
  Stream stream;
  std::string text;
  int status;

  friend bool operator==(const EarlyExit&, const EarlyExit&) = default;
};

using ParseOutcome = std::variant<CommandLineArgs, EarlyExit>;

// Walks the raw process arguments (argv[0] first) without side effects.
ParseOutcome walk_arguments(std::span<const char* const> argv);

// Returns the parsed command line; on help or a usage error writes the text to
// its stream and ends the process with its status.
CommandLineArgs parse_command_line(int argc, const char* const* argv);

}  // namespace cli
