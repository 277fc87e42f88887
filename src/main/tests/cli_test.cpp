/*
 * Table-driven tests of walk_arguments, which turns an argv vector into either the parsed license
 * path or an EarlyExit holding the stream, text and status to exit with. Help goes to standard
 * output with status 0. Each error goes to standard error with status 1, and parse errors end with
 * a hint naming the command. The second test checks how that command name is cut from argv[0].
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

using cli::EarlyExit;

// The complete help text the parser must produce when the command name is "tool".
constexpr const char* help_for_tool =
    "Usage: tool -p <license-path>\n"
    "\n"
    "Program is able to read signed license packages and print the summary of its parameters\n"
    "\n"
    "Options:\n"
    "  -p, --license-path\n"
    "                    path to signed license\n"
    "  --help            display usage information\n"
    "\n";

// Appends the hint that follows parse errors, e.g. hinted("x\n") gives "x\nRun tool --help for
// more information.\n". The blank line seen in real output comes from the error text's own
// trailing newline.
std::string hinted(const std::string& text, const std::string& name = "tool") {
  return text + "\nRun " + name + " --help for more information.\n";
}

// One table row. A non-null `path` means the parse must succeed with that path and `exit` is
// ignored; a null `path` means it must end early with `exit`.
struct Case {
  const char* name;
  std::vector<const char*> argv;
  // Either a path or an early exit.
  const char* path;
  EarlyExit exit;
};

// Expected early exits: help on standard output with status 0, errors on standard error with
// status 1.
EarlyExit out(std::string text) { return {EarlyExit::Stream::Out, std::move(text), 0}; }
EarlyExit err(std::string text) { return {EarlyExit::Stream::Err, std::move(text), 1}; }

TEST(WalkArguments, FollowsTheOrderOfChecksAndTheirTexts) {
  const std::string required = "Required options not provided:\n    --license-path\n";
  // The rows pin down the order of checks. Invalid UTF-8 anywhere in argv is reported first and
  // carries no hint. A help word wins over a path given before it but not over options after it.
  // After `--` every argument is unrecognized. An option's value is taken as it stands, even when
  // it looks like an option or help.
  const Case cases[] = {
      {"short option", {"tool", "-p", "pkg.zip"}, "pkg.zip", {}},
      {"long option", {"tool", "--license-path", "pkg.zip"}, "pkg.zip", {}},
      {"empty path is accepted", {"tool", "-p", ""}, "", {}},
      {"value may look like help", {"tool", "-p", "--help"}, "--help", {}},
      {"value may look like an option", {"tool", "-p", "-x"}, "-x", {}},
      {"options end before the path", {"tool", "-p", "a", "--"}, "a", {}},
      {"help alone", {"tool", "--help"}, nullptr, out(help_for_tool)},
      {"bare help word", {"tool", "help"}, nullptr, out(help_for_tool)},
      {"help after a path", {"tool", "-p", "a", "help"}, nullptr, out(help_for_tool)},
      {"help twice", {"tool", "help", "--help"}, nullptr, out(help_for_tool)},
      {"help then -- is fine", {"tool", "help", "--"}, nullptr, out(help_for_tool)},
      {"no path", {"/usr/local/bin/tool"}, nullptr, err(hinted(required))},
      {"help then option",
       {"tool", "help", "-p", "a"},
       nullptr,
       err(hinted("Trailing arguments are not allowed after `help`."))},
      {"help then unknown option",
       {"tool", "--help", "-x"},
       nullptr,
       err(hinted("Trailing arguments are not allowed after `help`."))},
      {"help then plain word",
       {"tool", "help", "word"},
       nullptr,
       err(hinted("Unrecognized argument: word\n"))},
      {"help after --",
       {"tool", "--", "--help"},
       nullptr,
       err(hinted("Unrecognized argument: --help\n"))},
      {"positional after --",
       {"tool", "--", "pkg.zip"},
       nullptr,
       err(hinted("Unrecognized argument: pkg.zip\n"))},
      {"-- twice", {"tool", "--", "--"}, nullptr, err(hinted("Unrecognized argument: --\n"))},
      {"dash h", {"tool", "-h"}, nullptr, err(hinted("Unrecognized argument: -h\n"))},
      {"joined with equals",
       {"tool", "--license-path=a"},
       nullptr,
       err(hinted("Unrecognized argument: --license-path=a\n"))},
      {"joined short", {"tool", "-pa"}, nullptr, err(hinted("Unrecognized argument: -pa\n"))},
      {"lone dash", {"tool", "-"}, nullptr, err(hinted("Unrecognized argument: -\n"))},
      {"empty argument", {"tool", ""}, nullptr, err(hinted("Unrecognized argument: \n"))},
      {"first failure wins",
       {"tool", "x", "-q"},
       nullptr,
       err(hinted("Unrecognized argument: x\n"))},
      {"missing value short",
       {"tool", "-p"},
       nullptr,
       err(hinted("No value provided for option '-p'.\n"))},
      {"missing value long",
       {"tool", "-p", "a", "--license-path"},
       nullptr,
       err(hinted("No value provided for option '--license-path'.\n"))},
      {"duplicate names second option",
       {"tool", "-p", "a", "--license-path", "b"},
       nullptr,
       err(hinted("Error parsing option '--license-path' with value 'b': "
                  "duplicate values provided\n"))},
      {"duplicate before help",
       {"tool", "-p", "a", "-p", "b", "help"},
       nullptr,
       err(hinted("Error parsing option '-p' with value 'b': duplicate values provided\n"))},
      {"invalid utf8 in an argument",
       {"tool", "-p", "caf\xE9"},
       nullptr,
       err("Invalid utf8: caf\xEF\xBF\xBD\n")},
      {"invalid utf8 is checked before the walk",
       {"tool", "-q", "\xFF"},
       nullptr,
       err("Invalid utf8: \xEF\xBF\xBD\n")},
      {"invalid utf8 in the program name",
       {"t\xC0", "--help"},
       nullptr,
       err("Invalid utf8: t\xEF\xBF\xBD\n")},
      {"no arguments at all", {}, nullptr, err("No program name, argv is empty\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cli::ParseOutcome outcome = cli::walk_arguments(c.argv);
    // A success row checks only the parsed path, while an exit row compares the whole EarlyExit
    // with its own equality.
    if (c.path != nullptr) {
      ASSERT_TRUE(std::holds_alternative<cli::CommandLineArgs>(outcome));
      EXPECT_EQ(std::get<cli::CommandLineArgs>(outcome).license_path, c.path);
    } else {
      ASSERT_TRUE(std::holds_alternative<EarlyExit>(outcome));
      EXPECT_EQ(std::get<EarlyExit>(outcome), c.exit);
    }
  }
}

TEST(WalkArguments, CommandNameIsThePlainFinalComponent) {
  struct NameCase {
    const char* program;
    const char* name;
  };
  // Trailing slashes, a trailing "." and doubled slashes are dropped before the last component is
  // taken. A name that would reduce to nothing, or whose last component is "..", is kept whole,
  // e.g. "bin/.." and "///".
  const NameCase cases[] = {
      {"tool", "tool"},
      {"./bin/tool", "tool"},
      {"/usr/local/bin/tool", "tool"},
      {"bin/tool/", "tool"},
      {"bin/tool/.", "tool"},
      {"bin//tool", "tool"},
      {"", ""},
      {"/", "/"},
      {".", "."},
      {"..", ".."},
      {"bin/..", "bin/.."},
      {"./", "./"},
      {"///", "///"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.program);
    // The unknown option -x forces an error, so the command name appears in the hint.
    const std::vector<const char*> argv = {c.program, "-x"};
    const auto outcome = cli::walk_arguments(argv);
    ASSERT_TRUE(std::holds_alternative<EarlyExit>(outcome));
    EXPECT_EQ(std::get<EarlyExit>(outcome).text, hinted("Unrecognized argument: -x\n", c.name));
  }
}

}  // namespace
