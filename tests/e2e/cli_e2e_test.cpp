#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"

namespace {

const std::string binary = LS_BINARY;
const std::string fixtures = LS_FIXTURES_DIR;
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

// A fresh directory for files a test makes, removed with what it holds.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = testing::TempDir() + "license-summary-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    for (const std::string& name : made_) (void)std::remove(name.c_str());
    (void)rmdir(path_.c_str());
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The path of `name` in the directory; it is removed with the directory.
  std::string file(const std::string& name) {
    made_.push_back(path_ + "/" + name);
    return made_.back();
  }

 private:
  std::string path_;
  std::vector<std::string> made_;
};

std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A package path that is not a regular file is read like any other, and fails on the
// first read the way that kind of file fails. A FIFO with no writer must not block the
// open; should it block all the same, the alarm ends the child (status 142).
TEST(SpecialFileProcess, EachKindOfFileFailsWithItsOwnText) {
  ScratchDirectory scratch;
  const std::string fifo = scratch.file("package.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string unpack = "Unexpected error!: Unable to unpack data from archive: ";
  const struct {
    const char* name;
    std::string path;
    std::string err;
  } cases[] = {
      {"fifo without a writer", fifo, unpack + "Illegal seek (os error 29)\n"},
      {"character device", "/dev/null", unpack + "invalid Zip archive: Invalid zip header\n"},
      {"directory", fixtures, unpack + "Is a directory (os error 21)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::ProcessResult r =
        e2e::run_process(binary, {"license-summary", "-p", c.path}, english, "", [] { alarm(10); });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
  }
}

// Output that cannot be written is one error line and status 1, whatever the reason but a
// closed pipe, and whichever text was being written.
TEST(FailedOutputProcess, IsReportedOnStandardError) {
  ScratchDirectory scratch;
  const std::string limited = scratch.file("limited-output");
  std::ofstream(limited).close();
  constexpr rlim_t file_size_limit = 100;  // bytes; the summary is longer
  const auto limit_file_size = [] {
    const rlimit limit{file_size_limit, file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const auto close_output = [] { close(STDOUT_FILENO); };
  const std::string summary_failure =
      "Unexpected error!: Unable to write the summary to standard output: ";
  const struct {
    const char* name;
    std::vector<std::string> argv;
    std::string stdout_path;
    std::function<void()> in_child;
    std::string err;
  } cases[] = {
      {"help to a full device",
       {"license-summary", "--help"},
       "/dev/full",
       {},
       "Unable to write the help text to standard output: No space left on device (os error "
       "28)\n"},
      {"summary past the file-size limit",
       {"license-summary", "-p", fixtures + "/full.zip"},
       limited,
       limit_file_size,
       summary_failure + "File too large (os error 27)\n"},
      {"help to a closed descriptor",
       {"license-summary", "--help"},
       "",
       close_output,
       "Unable to write the help text to standard output: Bad file descriptor (os error 9)\n"},
      {"summary to a closed descriptor",
       {"license-summary", "-p", fixtures + "/full.zip"},
       "",
       close_output,
       summary_failure + "Bad file descriptor (os error 9)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::ProcessResult r =
        e2e::run_process(binary, c.argv, english, c.stdout_path, c.in_child);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
  }
  // What fitted under the limit was written; nothing past it.
  EXPECT_EQ(contents_of(limited).size(), file_size_limit);
}

// The environment is read as getenv reads it: of a name defined twice, the first value.
TEST(LocaleProcess, AVariableDefinedTwiceKeepsItsFirstValue) {
  if (!std::string_view(LS_EMULATOR).empty()) {
    GTEST_SKIP() << "the tool runs under " LS_EMULATOR
                    ", which hands it only the last of two equal variables";
  }
  const struct {
    std::vector<std::string> env;
    std::string first_line;
  } cases[] = {
      {{"LANG=ru_RU.UTF-8", "LANG=en_US.UTF-8"},
       "Идентификатор лицензии: 7c9e6679-7425-40de-944b-e07fc1f90ae7\n"},
      {{"LANG=en_US.UTF-8", "LANG=ru_RU.UTF-8"},
       "License ID: 7c9e6679-7425-40de-944b-e07fc1f90ae7\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.front());
    const e2e::ProcessResult r =
        e2e::run_process(binary, {"license-summary", "-p", fixtures + "/full.zip"}, c.env);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.first_line);
    EXPECT_EQ(r.status, 0);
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
