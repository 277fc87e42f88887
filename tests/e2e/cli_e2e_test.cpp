#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"

namespace {

const std::string binary = LS_BINARY;
const std::vector<std::string> english = {"LC_ALL=C", "LANG=C"};

const std::string help_text =
    "Usage: license-summary -p <license-path>\n"
    "\n"
    "Program is able to read signed license packages and print the summary of its parameters\n"
    "\n"
    "Options:\n"
    "  -p, --license-path\n"
    "                    path to signed license\n"
    "  --help            display usage information\n"
    "\n";

struct Case {
  const char* name;
  std::vector<std::string> argv;
  std::string out, err;
  int status;
};

TEST(CommandLineProcess, StreamsTextsAndStatuses) {
  const Case cases[] = {
      {"help by full path", {binary, "--help"}, help_text, "", 0},
      {"help by bare word after a path",
       {"license-summary", "-p", "/nonexistent", "help"},
       help_text,
       "",
       0},
      {"no path, started by absolute path",
       {"/usr/local/bin/tool"},
       "",
       "Required options not provided:\n    --license-path\n\nRun tool --help for more "
       "information.\n",
       1},
      {"trailing after help",
       {"license-summary", "help", "-p", "x"},
       "",
       "Trailing arguments are not allowed after `help`.\nRun license-summary --help for more "
       "information.\n",
       1},
      {"invalid utf8 argument",
       {"license-summary", "-p", "\xFF\xFEx"},
       "",
       "Invalid utf8: \xEF\xBF\xBD\xEF\xBF\xBDx\n",
       1},
      {"program name that is a dot",
       {".", "-z"},
       "",
       "Unrecognized argument: -z\n\nRun . --help for more information.\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::ProcessResult r = e2e::run_process(binary, c.argv, english);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(CommandLineProcess, EmptyArgumentVector) {
  const e2e::ProcessResult r = e2e::run_process(binary, {}, english);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
  // Since Linux 5.18 the kernel hands a program started with an empty vector a
  // single empty argument, so the tool sees a program named "" and no options.
  const std::string kernel_filled =
      "Required options not provided:\n    --license-path\n\nRun  --help for more "
      "information.\n";
  EXPECT_TRUE(r.err == "No program name, argv is empty\n" || r.err == kernel_filled) << r.err;
}

}  // namespace
