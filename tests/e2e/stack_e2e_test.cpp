// Every run fits in 64 KiB of stack, whatever the package holds: the real binary runs in a
// child whose stack is limited so before the exec, and must do byte for byte what it does
// without the limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "package_file.h"
#include "process.h"

namespace {

const std::string binary = LS_BINARY;
const std::vector<std::string> english = {"LANG=en_US.UTF-8"};
const std::vector<std::string> russian = {"LANG=ru_RU.UTF-8"};

constexpr rlim_t stack_limit = rlim_t{64} << 10;

void limit_stack() {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
  limit.rlim_cur = stack_limit;
  if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
}

e2e::ProcessResult summarize(const std::string& path, const std::vector<std::string>& env,
                             bool limited) {
  return e2e::run_process(binary, {"license-summary", "-p", path}, env, "",
                          limited ? limit_stack : std::function<void()>());
}

// Runs the package with and without the limit; the unlimited run is handed back so that
// a case can check it is the run it means to test.
e2e::ProcessResult expect_same_under_limit(const std::string& path,
                                           const std::vector<std::string>& env = english) {
  e2e::ProcessResult unlimited = summarize(path, env, false);
  const e2e::ProcessResult limited = summarize(path, env, true);
  EXPECT_TRUE(limited.out == unlimited.out)
      << limited.out.size() << " bytes on stdout against " << unlimited.out.size();
  EXPECT_EQ(limited.err, unlimited.err);
  EXPECT_EQ(limited.status, unlimited.status);
  return unlimited;
}

// 2^17 metrics, enough for the sort of the list to split it many times.
TEST(StackLimit, ALongMetricList) {
  constexpr std::size_t count = std::size_t{1} << 17;
  std::string metrics;
  for (std::size_t i = 0; i < count; ++i) {
    metrics.append("m_").append(std::to_string(i * 7919 % count)).append(" = ");
    metrics.append(i % 1000 == 999 ? "inf" : std::to_string(i)).append("\n");
  }
  const e2e::PackageFile package(e2e::record_with_metrics(metrics));
  const e2e::ProcessResult unlimited = expect_same_under_limit(package.path());
  EXPECT_EQ(unlimited.status, 0) << unlimited.err;
}

// `depth` arrays or inline tables, one inside the other, around the integer 1: "[" opens
// an array, "{" an inline table, taken in turn from `kinds`.
std::string nested(std::size_t depth, std::string_view kinds) {
  std::string open, close;
  for (std::size_t i = 0; i < depth; ++i) {
    const bool array = kinds[i % kinds.size()] == '[';
    open += array ? "[" : "{x = ";
    close.insert(0, array ? "]" : "}");
  }
  return open + "1" + close;
}

// Arrays and inline tables as deep as the reader takes them, and one level deeper; the
// record walk and the error report then meet the deepest value.
TEST(StackLimit, ValuesNestedAsDeepAsTheReaderAllows) {
  struct Case {
    const char* name;
    std::string record;
    std::string last_line;  // of the unlimited run's report
  };
  std::string dotted = "hid";
  for (int i = 1; i < 128; ++i) dotted += ".k";
  const Case cases[] = {
      {"arrays and inline tables, 128 levels",
       "license_start = \"2024-01-05\"\nhid = " + nested(128, "[{") + "\n",
       "invalid type: sequence, expected a string"},
      {"arrays, 128 levels", "hid = " + nested(128, "[") + "\n",
       "invalid type: sequence, expected a string"},
      {"inline tables, 128 levels", "hid = " + nested(128, "{") + "\n",
       "invalid type: map, expected a string"},
      {"in the metrics table, 128 levels", "metrics = {m = " + nested(127, "{[") + "}\n",
       "invalid type: map, expected any u32 or inf"},
      {"arrays and inline tables, 129 levels", "hid = " + nested(129, "[{") + "\n",
       "recursion limit exceeded"},
      {"a dotted key of 128 segments", dotted + " = 1\n", "invalid type: map, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::PackageFile package(c.record);
    const e2e::ProcessResult unlimited = expect_same_under_limit(package.path());
    EXPECT_EQ(unlimited.status, 1);
    EXPECT_TRUE(unlimited.err.ends_with("\n" + c.last_line + "\n\n")) << unlimited.err;
  }
}

// The packages of the other tests: every fixture, the example, and the unpack seeds of
// the fuzz run (a ZIP64 archive among them).
TEST(StackLimit, EveryFixture) {
  std::vector<std::string> paths = {LS_EXAMPLE_PACKAGE};
  for (const char* dir : {LS_FIXTURES_DIR, LS_UNPACK_SEEDS_DIR}) {
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
      if (file.path().extension() != ".py") paths.push_back(file.path().string());
    }
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    expect_same_under_limit(path);
  }
  SCOPED_TRACE("in Russian");
  expect_same_under_limit(std::string(LS_FIXTURES_DIR) + "/full.zip", russian);
}

// A ZIP64 archive behind 70,000 bytes of other data: the reader searches forwards from
// where the locator points for the ZIP64 end record.
TEST(StackLimit, AZip64ArchiveSearchedForItsEndRecord) {
  const e2e::PackageFile package(e2e::record_with_metrics("m = 1\n"), [](zip_writer::Archive& a) {
    a.zip64 = true;
    a.prefix = std::string(70000, 'P');
  });
  const e2e::ProcessResult unlimited = expect_same_under_limit(package.path());
  EXPECT_EQ(unlimited.status, 0) << unlimited.err;
}

}  // namespace
