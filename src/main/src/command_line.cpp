/*
 * Turns the process arguments into a license path or an early exit. walk_arguments checks every
 * argument for UTF-8, derives the command name from argv[0], and lets walk_options collect the
 * help flag and the single path. Failures become usage errors that end with a hint naming the
 * command. parse_command_line then writes an early exit's text to its stream and ends the process.
 */
#include "cli/command_line.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "base/fd_sink.h"
#include "base/text_sink.h"
#include "base/utf8.h"
#include "closed_pipe.h"

namespace cli {
namespace {

using namespace std::string_view_literals;

EarlyExit fail_without_hint(std::string text) {
  return {EarlyExit::Stream::Err, std::move(text), 1};
}

// The final path component when it is a plain file name, else the whole text:
// "./bin/tool" -> "tool", "a/b/" -> "b", "a/." -> "a"; "", "/", "." and "a/.." stay whole.
std::string command_name_from(std::string_view program) {
  std::string_view last;
  std::size_t pos = 0;
  // pos runs up to size() inclusive so the part after the last slash is seen; for example, "a/b/"
  // gives "a", "b", then an empty part that is skipped.
  while (pos <= program.size()) {
    std::size_t slash = program.find('/', pos);
    if (slash == std::string_view::npos) slash = program.size();
    const std::string_view component = program.substr(pos, slash - pos);
    if (!component.empty() && component != "."sv) last = component;
    pos = slash + 1;
  }
  // ".." names no file, so like an empty result it falls back to the whole text.
  if (last.empty() || last == ".."sv) return std::string(program);
  return std::string(last);
}

std::string help_text(std::string_view name) {
  std::string text = "Usage: ";
  text += name;
  text +=
      " -p <license-path>\n"
      "\n"
      "Program is able to read signed license packages and print the summary of its parameters\n"
      "\n"
      "Options:\n"
      "  -p, --license-path\n"
      "                    path to signed license\n"
      "  --help            display usage information\n"
      "\n";
  return text;
}

EarlyExit usage_error(std::string text, std::string_view name) {
  text += "\nRun ";
  text += name;
  text += " --help for more information.\n";
  return fail_without_hint(std::move(text));
}

bool is_path_option(std::string_view arg) { return arg == "-p"sv || arg == "--license-path"sv; }

// The walk over the arguments after the program name; returns the failure text, if any.
std::optional<std::string> walk_options(std::span<const std::string_view> args, bool& help,
                                        std::optional<std::string>& path) {
  bool options_ended = false;
  // Order matters: "-p x --help" prints help, but "--help -p x" fails with the trailing-arguments
  // text, and after "--" even "--help" is unrecognized.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options_ended && (arg == "--help"sv || arg == "help"sv)) {
      help = true;
      continue;
    }
    if (options_ended || !arg.starts_with('-')) {
      return "Unrecognized argument: " + std::string(arg) + "\n";
    }
    if (arg == "--"sv) {
      options_ended = true;
      continue;
    }
    if (help) return std::string("Trailing arguments are not allowed after `help`.");
    if (!is_path_option(arg)) return "Unrecognized argument: " + std::string(arg) + "\n";
    if (i + 1 == args.size()) {
      return "No value provided for option '" + std::string(arg) + "'.\n";
    }
    // The next argument is taken as the value whatever it looks like, so "-p --help" sets the path
    // to "--help".
    const std::string_view value = args[++i];
    // A second path option fails even when its value repeats the first.
    if (path) {
      return "Error parsing option '" + std::string(arg) + "' with value '" + std::string(value) +
             "': duplicate values provided\n";
    }
    path = std::string(value);
  }
  return std::nullopt;
}

}  // namespace

ParseOutcome walk_arguments(std::span<const char* const> argv) {
  std::vector<std::string_view> args;
  args.reserve(argv.size());
  for (const char* raw : argv) {
    const std::string_view arg(raw);
    // Every argument, argv[0] included, is checked before any option is looked at, so bad UTF-8
    // fails even beside --help, and without the usage hint.
    if (!base::is_valid_utf8(arg)) {
      return fail_without_hint("Invalid utf8: " + base::utf8_lossy(arg) + "\n");
    }
    args.push_back(arg);
  }
  if (args.empty()) return fail_without_hint("No program name, argv is empty\n");

  const std::string name = command_name_from(args.front());
  bool help = false;
  std::optional<std::string> path;
  if (auto failure = walk_options(std::span(args).subspan(1), help, path)) {
    return usage_error(std::move(*failure), name);
  }
  // Precedence after the walk is a walk failure, then help, then a missing path.
  if (help) return EarlyExit{EarlyExit::Stream::Out, help_text(name), 0};
  if (!path) return usage_error("Required options not provided:\n    --license-path\n", name);
  return CommandLineArgs{std::move(*path)};
}

CommandLineArgs parse_command_line(int argc, const char* const* argv) {
  // A negative argc counts as zero and ends in the empty-argv failure.
  const std::size_t count = argc > 0 ? static_cast<std::size_t>(argc) : 0;
  ParseOutcome outcome = walk_arguments(std::span(argv, count));
  if (auto* args = std::get_if<CommandLineArgs>(&outcome)) return std::move(*args);

  const auto& early = std::get<EarlyExit>(outcome);
  if (early.stream == EarlyExit::Stream::Err) {
    (void)base::write_all(STDERR_FILENO, early.text);
    std::exit(early.status);
  }
  // Help that cannot be written is not a success; the failure gets its line, as a summary's
  // does (and a closed pipe ends the process as it does there). Nothing is localized yet,
  // so the line has no label.
  if (auto written = base::write_all(STDOUT_FILENO, early.text); !written) {
    end_if_reader_left(written.error());
    const std::string line =
        "Unable to write the help text to standard output: " + base::to_string(written.error()) +
        "\n";
    (void)base::write_all(STDERR_FILENO, line);
    std::exit(1);
  }
  std::exit(early.status);
}

}  // namespace cli
