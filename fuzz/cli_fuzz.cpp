// Fuzzes the argument walk. Input: the arguments, argv[0] first, separated by NUL bytes
// (the empty input is an empty argv). The outcome is deterministic, its texts are UTF-8
// in their fixed frames, and arguments after the first failure change nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "cli/command_line.h"
#include "fuzz_support.h"

namespace {

using fuzz::require;

struct Argv {
  std::vector<std::string> storage;
  std::vector<const char*> pointers;

  explicit Argv(std::vector<std::string> args) : storage(std::move(args)) {
    for (const std::string& a : storage) pointers.push_back(a.c_str());
  }
  cli::ParseOutcome walk() const { return cli::walk_arguments(pointers); }
};

std::vector<std::string> split_arguments(std::string_view input) {
  std::vector<std::string> args;
  if (input.empty()) return args;
  while (true) {
    const std::size_t at = input.find('\0');
    args.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) return args;
    input = input.substr(at + 1);
  }
}

bool same(const cli::ParseOutcome& a, const cli::ParseOutcome& b) {
  if (a.index() != b.index()) return false;
  if (const auto* args = std::get_if<cli::CommandLineArgs>(&a)) {
    return args->license_path == std::get<cli::CommandLineArgs>(b).license_path;
  }
  return std::get<cli::EarlyExit>(a) == std::get<cli::EarlyExit>(b);
}

// The text of an early exit around the command name, taken from the walk itself: the
// outcome for a program named by one control character, cut at that character.
struct Frame {
  std::string head, tail;
};

Frame frame_around_name(std::vector<std::string> args) {
  args.insert(args.begin(), "\x01");
  const cli::ParseOutcome outcome = Argv(std::move(args)).walk();
  const std::string& text = std::get<cli::EarlyExit>(outcome).text;
  const std::size_t at = text.find('\x01');
  require(at != std::string::npos && text.find('\x01', at + 1) == std::string::npos,
          "early exit does not name the program once");
  return {text.substr(0, at), text.substr(at + 1)};
}

// Failures met during the walk, as opposed to after it or before it.
bool ends_walk(std::string_view text) {
  return text.starts_with("Unrecognized argument: ") ||
         text.starts_with("Trailing arguments are not allowed after `help`.") ||
         text.starts_with("Error parsing option '") || text.starts_with("Invalid utf8: ");
}

void check_early_exit(const cli::EarlyExit& early, const std::vector<std::string>& args) {
  require(base::is_valid_utf8(early.text), "early exit text is not UTF-8");
  require(early.text.ends_with('\n'), "early exit text does not end a line");
  require((early.status == 0) == (early.stream == cli::EarlyExit::Stream::Out),
          "status and stream disagree");
  if (early.status == 0) {
    // The same frame whatever the name, ending in an empty line; the name comes from argv[0].
    static const Frame frame = frame_around_name({"--help"});
    require(frame.tail.ends_with("\n\n"), "help text does not end in an empty line");
    require(early.text.size() >= frame.head.size() + frame.tail.size() &&
                early.text.starts_with(frame.head) && early.text.ends_with(frame.tail),
            "help text out of its frame");
    const std::size_t name_size = early.text.size() - frame.head.size() - frame.tail.size();
    require(args.front().find(early.text.substr(frame.head.size(), name_size)) != std::string::npos,
            "command name not from argv[0]");
    return;
  }
  require(early.status == 1, "failure status is not 1");
  const auto invalid = std::find_if(args.begin(), args.end(),
                                    [](const std::string& a) { return !base::is_valid_utf8(a); });
  if (invalid != args.end()) {
    require(early.text == "Invalid utf8: " + base::utf8_lossy(*invalid) + "\n",
            "wrong text for the first argument that is not UTF-8");
    return;
  }
  if (args.empty()) {
    require(early.text == "No program name, argv is empty\n", "wrong text for an empty argv");
    return;
  }
  // The hint is the last line and names the program: the frame of a missing path, from the
  // line feed before the name on.
  static const Frame hint = frame_around_name({});
  const std::string_view hint_head = std::string_view(hint.head).substr(hint.head.rfind('\n'));
  require(early.text.ends_with(hint.tail), "usage error without its hint");
  const std::string_view named =
      std::string_view(early.text).substr(0, early.text.size() - hint.tail.size());
  const std::size_t name_at = named.rfind(hint_head);
  require(name_at != std::string_view::npos &&
              args.front().find(named.substr(name_at + hint_head.size())) != std::string::npos,
          "usage error hint does not name the program");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = split_arguments(fuzz::as_text(data, size));
  const Argv argv(args);
  const cli::ParseOutcome outcome = argv.walk();
  require(same(outcome, argv.walk()), "the walk is not deterministic");

  if (const auto* parsed = std::get_if<cli::CommandLineArgs>(&outcome)) {
    require(args.size() >= 3, "a path from fewer than three arguments");
    require(std::find(args.begin() + 2, args.end(), parsed->license_path) != args.end(),
            "the path is none of the arguments");
    return 0;
  }
  const auto& early = std::get<cli::EarlyExit>(outcome);
  check_early_exit(early, args);
  if (ends_walk(early.text)) {
    args.emplace_back("-p");
    require(same(outcome, Argv(args).walk()), "an argument after the failure changed it");
  }
  return 0;
}
