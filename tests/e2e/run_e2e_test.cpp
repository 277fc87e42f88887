/*
 * End-to-end tests that run the built license-summary binary on ZIP packages and compare its
 * standard output, standard error and exit status byte for byte. A table-driven test covers
 * summaries in English and Russian, chosen only by environment variables, and each expected
 * failure report. Other tests build packages on the fly with PackageFile and record_with_metrics:
 * a 300,000-metric list, a full or closed standard output with SIGPIPE default, blocked or
 * ignored, and runs under an address-space limit. summarize is the common path: it runs the binary
 * with "-p" and the package path in the given environment. Each run is its own child process, so
 * cases share only constant expectation strings.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "package_file.h"
#include "process.h"
#include "test_support/limited_child.h"

namespace {

// Paths come from compile-time macros, so the tests need no arguments or working directory.
const std::string binary = LS_BINARY;
const std::string fixtures = LS_FIXTURES_DIR;
// run_process passes exactly these vectors, so each child sees LANG and nothing else from the
// test's environment.
const std::vector<std::string> english = {"LANG=en_US.UTF-8"};
const std::vector<std::string> russian = {"LANG=ru_RU.UTF-8"};

// argv[0] is the program name rather than the binary's path; standard input is /dev/null.
e2e::ProcessResult summarize(const std::string& path, const std::vector<std::string>& env) {
  return e2e::run_process(binary, {"license-summary", "-p", path}, env);
}

// Metric names come out sorted, an "inf" limit prints as UNLIMITED, dates read day-month-year with
// the year padded to four digits, and the non-ASCII user name passes through unchanged.
const std::string full_english =
    "License ID: 7c9e6679-7425-40de-944b-e07fc1f90ae7\n"
    "Hardware ID (HID): AB-CD-12\n"
    "System UUID: 6F1C2A9E-3B7D-4E21-9C55-0D8E7F6A1B23\n"
    "License start date: 01-02-2024\n"
    "Tech support start date: 01-02-2024\n"
    "Tech support stop date: 31-01-2025\n"
    "User name: Иван Petrov\n"
    "User code: cust-7\n"
    "Product name: Example Suite\n"
    "Product code: EPS-ENT\n"
    "Deal code: deal-42\n"
    "Major release number: 10.12\n"
    "Edition: ENTERPRISE\n"
    "License type: subscription\n"
    "List of license metrics\n"
    "\tAPI-CALLS: 5\n"
    "\tCORES: UNLIMITED\n"
    "\tMAX: 4294967294\n"
    "\tUSERS: 10\n"
    "\tZERO: 0\n"
    "Product type: SERVER\n"
    "License valid until date: 31-12-0999\n";

// Only the labels differ from full_english; every value and metric line is the same bytes.
const std::string full_russian =
    "Идентификатор лицензии: 7c9e6679-7425-40de-944b-e07fc1f90ae7\n"
    "Идентификатор аппаратного обеспечения (HID): AB-CD-12\n"
    "Идентификатор системы (UUID): 6F1C2A9E-3B7D-4E21-9C55-0D8E7F6A1B23\n"
    "Дата начала действия лицензии: 01-02-2024\n"
    "Дата начала срока тех. поддержки: 01-02-2024\n"
    "Дата окончания срока тех. поддержки: 31-01-2025\n"
    "Имя пользователя: Иван Petrov\n"
    "Код пользователя: cust-7\n"
    "Имя продукта: Example Suite\n"
    "Код продукта: EPS-ENT\n"
    "Код сделки: deal-42\n"
    "Номер релиза: 10.12\n"
    "Редакция: ENTERPRISE\n"
    "Тип лицензии: subscription\n"
    "Список лицензионных метрик\n"
    "\tAPI-CALLS: 5\n"
    "\tCORES: UNLIMITED\n"
    "\tMAX: 4294967294\n"
    "\tUSERS: 10\n"
    "\tZERO: 0\n"
    "Тип продукта: SERVER\n"
    "Дата окончания действия лицензии: 31-12-0999\n";

// Only one support date, no optional texts, no metrics, an unlimited validity.
const std::string minimal_english =
    "License ID: 00000000-0000-4000-8000-000000000000\n"
    "Hardware ID (HID): \n"
    "System UUID: \n"
    "License start date: 05-01-2024\n"
    "User name: u\n"
    "User code: \n"
    "Product name: p\n"
    "Product code: C\n"
    "Deal code: b\n"
    "Major release number: 3.0\n"
    "Edition: E\n"
    "License type: t\n"
    "List of license metrics\n"
    "Product type: X\n"
    "License valid until date: UNLIMITED\n";

// One run: the package path, the whole environment, and the exact expected standard output,
// standard error and exit status.
struct Case {
  const char* name;
  std::string path;
  std::vector<std::string> env;
  std::string out, err;
  int status;
};

TEST(RunProcess, SummariesAndFailuresByteForByte) {
  // Shared report prefixes; the text after each comes from the operating system or the ZIP or TOML
  // reader, as in the cases below.
  const std::string unpack = "Unexpected error!: Unable to unpack data from archive: ";
  const std::string read_io = "Unexpected error!: I/O error while reading packed data file: ";
  const std::string read_toml = "Unexpected error!: Unable to read Toml as license data: ";
  // LC_ALL=C wins over a Russian LANG, and HTTP_ACCEPT_LANGUAGE=ru wins over an English LANG. An
  // empty path fails as a missing file does. Reports from the TOML reader end with an empty line;
  // every failure exits with status 1.
  const Case cases[] = {
      {"full, English", fixtures + "/full.zip", english, full_english, "", 0},
      {"full, Russian", fixtures + "/full.zip", russian, full_russian, "", 0},
      {"full, C locale",
       fixtures + "/full.zip",
       {"LC_ALL=C", "LANG=ru_RU.UTF-8"},
       full_english,
       "",
       0},
      {"full, accept-language",
       fixtures + "/full.zip",
       {"HTTP_ACCEPT_LANGUAGE=ru", "LANG=en_US.UTF-8"},
       full_russian,
       "",
       0},
      {"minimal, stored", fixtures + "/minimal-stored.zip", english, minimal_english, "", 0},
      {"minimal, bzip2", fixtures + "/bzip2.zip", english, minimal_english, "", 0},
      {"missing file", fixtures + "/no-such.zip", english, "",
       "Unexpected error!: No such file or directory (os error 2)\n", 1},
      {"missing file, Russian", fixtures + "/no-such.zip", russian, "",
       "Произошла неожиданная ошибка!: No such file or directory (os error 2)\n", 1},
      {"empty path", "", english, "", "Unexpected error!: No such file or directory (os error 2)\n",
       1},
      {"directory", fixtures, english, "", unpack + "Is a directory (os error 21)\n", 1},
      {"not a zip", fixtures + "/not-a-zip.txt", english, "",
       unpack + "invalid Zip archive: Could not find central directory end\n", 1},
      {"entry only in a folder or another case", fixtures + "/missing-entry.zip", english, "",
       unpack + "specified file not found in archive\n", 1},
      {"encrypted entry", fixtures + "/encrypted.zip", english, "",
       unpack + "unsupported Zip archive: Password required to decrypt file\n", 1},
      {"ZIP64 block shorter than the escaped sizes, then AES", fixtures + "/zip64-short-aes.zip",
       english, "", unpack + "unsupported Zip archive: Password required to decrypt file\n", 1},
      {"ZIP64 locator names another disk", fixtures + "/zip64-locator-disk.zip", english, "",
       unpack + "unsupported Zip archive: Support for multi-disk files is not implemented\n", 1},
      {"unsupported method", fixtures + "/lzma.zip", english, "",
       unpack + "unsupported Zip archive: Compression method not supported\n", 1},
      {"bad checksum", fixtures + "/bad-crc.zip", english, "", read_io + "Invalid checksum\n", 1},
      {"not UTF-8", fixtures + "/not-utf8.zip", english, "",
       read_io + "stream did not contain valid UTF-8\n", 1},
      {"bad record", fixtures + "/bad-record.zip", english, "",
       read_toml + "TOML parse error at line 7, column 13\n"
                   "  |\n"
                   "7 | user_name = 5\n"
                   "  |             ^\n"
                   "invalid type: integer `5`, expected a string\n"
                   "\n",
       1},
      {"float release in its shortest digits", fixtures + "/float-release.zip", english, "",
       read_toml + "TOML parse error at line 2, column 17\n"
                   "  |\n"
                   "2 | major_release = 1e23\n"
                   "  |                 ^^^^\n"
                   "invalid type: floating point `100000000000000000000000`, expected u32\n"
                   "\n",
       1},
      {"empty record", fixtures + "/empty-entry.zip", english, "",
       read_toml + "TOML parse error at line 1, column 1\n"
                   "  |\n"
                   "1 | \n"
                   "  | ^\n"
                   "missing field `license_start`\n"
                   "\n",
       1},
  };
  // EXPECT rather than ASSERT, so one failing case does not hide the rest; SCOPED_TRACE names the
  // case in each message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::ProcessResult r = summarize(c.path, c.env);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// Standard output goes to /dev/full, where every write fails with ENOSPC; `out` stays empty
// because output went to the file, so only the report and status are checked.
TEST(RunProcess, AFailedWriteOfTheSummaryIsAnError) {
  const e2e::ProcessResult r = e2e::run_process(
      binary, {"license-summary", "-p", fixtures + "/full.zip"}, english, "/dev/full");
  EXPECT_EQ(r.err,
            "Unexpected error!: Unable to write the summary to standard output: "
            "No space left on device (os error 28)\n");
  EXPECT_EQ(r.status, 1);
}

// A list of 300,000 metrics, long enough for the radix sort's parts beyond its scratch,
// reads as a short one does: its summary whole and in order, and a bad value far down
// reported at its own line.
TEST(RunProcess, ALongListReadsAsAShortOneDoes) {
  constexpr std::size_t count = 300'000;
  // Metric i of the list (counted from 0) sits on record line first_metric_line + i, as the error
  // check below relies on.
  constexpr std::size_t first_metric_line = 15;
  std::string metrics;
  std::vector<std::pair<std::string, std::string>> listed;
  for (std::size_t i = 0; i < count; ++i) {
    // 7919 shares no factor with 300,000 (2^5·3·5^5), so i·7919 mod count visits every name from
    // m_0 to m_299999 once, in scrambled order: i = 1 gives m_7919, i = 38 gives 300,922 − 300,000
    // = m_922.
    const std::string name = "m_" + std::to_string(i * 7919 % count);
    // Every thousandth value (i = 999, 1999, …) is "inf", which the summary shows as UNLIMITED.
    const std::string value = i % 1000 == 999 ? "inf" : std::to_string(i);
    metrics.append(name).append(" = ").append(value).append("\n");
    std::string upper = name;
    // Names are "m_" and digits, so the printed form differs only in its first letter.
    upper[0] = 'M';
    listed.emplace_back(upper, value == "inf" ? "UNLIMITED" : value);
  }
  // Pairs sort by name in byte order ("M_10" before "M_2"); names are unique, so values never
  // decide the order.
  std::sort(listed.begin(), listed.end());
  // Same lines as minimal_english up to the metrics heading.
  std::string want =
      "License ID: 00000000-0000-4000-8000-000000000000\nHardware ID (HID): \n"
      "System UUID: \nLicense start date: 05-01-2024\nUser name: u\nUser code: \n"
      "Product name: p\nProduct code: C\nDeal code: b\nMajor release number: 3.0\n"
      "Edition: E\nLicense type: t\nList of license metrics\n";
  for (const auto& [name, value] : listed)
    want.append("\t").append(name).append(": ").append(value).append("\n");
  want += "Product type: X\nLicense valid until date: UNLIMITED\n";
  {
    const e2e::PackageFile package(e2e::record_with_metrics(metrics));
    const e2e::ProcessResult r = summarize(package.path(), english);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Compared with == so that a failure prints two sizes instead of megabytes of text.
    EXPECT_TRUE(r.out == want) << r.out.size() << " bytes against " << want.size();
  }
  // Metric 250,001 is named m_57919 (250,001·7919 mod 300,000) and holds "250001"; the " = " in
  // the search pins the exact name.
  constexpr std::size_t bad = 250'001;
  const std::size_t at = metrics.find("m_" + std::to_string(bad * 7919 % count) + " = ");
  // Skips "= " to the value's first byte: "m_57919 = " is 10 bytes, so the report's column is 11.
  const std::size_t value_at = metrics.find('=', at) + 2;
  // Overwrites the six digits with "-1", leaving "m_57919 = -1"; the reader then rejects it with
  // two carets under "-1".
  metrics.replace(value_at, std::to_string(bad).size(), "-1");
  // 15 + 250,001 = 250,016; the gutter is as wide as that number, six spaces.
  const std::string line_number = std::to_string(first_metric_line + bad);
  const std::string gutter(line_number.size(), ' ');
  const std::string line = metrics.substr(at, metrics.find('\n', at) - at);
  const e2e::PackageFile package(e2e::record_with_metrics(metrics));
  const e2e::ProcessResult r = summarize(package.path(), english);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Unexpected error!: Unable to read Toml as license data: TOML parse error at "
            "line " +
                line_number + ", column " + std::to_string(value_at - at + 1) + "\n" + gutter +
                " |\n" + line_number + " | " + line + "\n" + gutter + " | " +
                std::string(value_at - at, ' ') + "^^\ninvalid digital value\n\n");
  EXPECT_EQ(r.status, 1);
}

// A reader that stops early (`| head -1`) ends the run by SIGPIPE with nothing on standard
// error, as it ends the standard tools; so does one that is gone before the first write,
// also when the signal comes blocked. A caller that ignores the signal (a shell's
// `trap '' PIPE`) gets the failed write reported instead, with status 1, as `cat` does.
TEST(ClosedPipeProcess, EndsTheRunBySigpipeUnlessTheCallerIgnoresIt) {
  // About 4 MB of summary, far more than a pipe holds, so the program is still writing when the
  // reader leaves.
  std::string metrics;
  for (std::size_t i = 0; i < 300'000; ++i) {
    metrics.append("m_").append(std::to_string(i)).append(" = 1\n");
  }
  const e2e::PackageFile package(e2e::record_with_metrics(metrics));
  // A blocked mask and an ignored SIGPIPE both survive the exec, so the program starts in that
  // state.
  const auto block = [] {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_signal, nullptr);
  };
  const auto ignore = [] { std::signal(SIGPIPE, SIG_IGN); };
  const auto ignore_and_block = [&] {
    ignore();
    block();
  };
  const std::vector<std::string> long_summary = {"license-summary", "-p", package.path()};
  const std::vector<std::string> short_summary = {"license-summary", "-p", fixtures + "/full.zip"};
  const std::vector<std::string> help = {"license-summary", "--help"};
  const std::string first_line = "License ID: 00000000-0000-4000-8000-000000000000\n";
  const std::string summary_failure =
      "Unexpected error!: Unable to write the summary to standard output: Broken pipe (os "
      "error 32)\n";
  const std::string help_failure =
      "Unable to write the help text to standard output: Broken pipe (os error 32)\n";
  // run_process reports a death by signal as 128 + signal number.
  constexpr int by_sigpipe = 128 + SIGPIPE;
  const struct {
    const char* name;
    std::vector<std::string> argv;
    std::size_t lines_read;
    std::function<void()> in_child;
    std::string out_begins;
    std::string err;
    int status;
  } cases[] = {
      {"long summary, reader leaves after one line",
       long_summary,
       1,
       {},
       first_line,
       "",
       by_sigpipe},
      {"long summary, signal blocked", long_summary, 1, block, first_line, "", by_sigpipe},
      {"long summary, signal ignored", long_summary, 1, ignore, first_line, summary_failure, 1},
      {"long summary, signal ignored and blocked", long_summary, 1, ignore_and_block, first_line,
       summary_failure, 1},
      {"short summary, no reader", short_summary, 0, {}, "", "", by_sigpipe},
      {"short summary, no reader, signal ignored", short_summary, 0, ignore, "", summary_failure,
       1},
      {"help, no reader", help, 0, {}, "", "", by_sigpipe},
      {"help, no reader, signal blocked", help, 0, block, "", "", by_sigpipe},
      {"help, no reader, signal ignored and blocked", help, 0, ignore_and_block, "", help_failure,
       1},
  };
  // Blocking alone still ends the run by SIGPIPE with nothing on standard error; only an ignored
  // signal turns the broken pipe into a report and status 1, and the help text's report carries no
  // "Unexpected error!" prefix.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::ProcessResult r =
        e2e::run_process_leaving_output(binary, c.argv, english, c.lines_read, c.in_child);
    // Only a prefix is compared, since the reader may have taken in more than the lines it waited
    // for before closing.
    EXPECT_EQ(r.out.substr(0, c.out_begins.size()), c.out_begins);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// A package whose record does not fit in the memory left: the report says so in the
// operating system's words after the record's prefix, with no line of the record, which
// is not at fault. The address space is limited before the exec, from 8 to 48 MiB: each
// run prints the summary or one of the out-of-memory reports, the record's among them.
TEST(RunProcess, RunningOutOfMemoryInTheRecordIsReportedAsSuch) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's runtime does not start under such a limit";
#endif
  if (!test_support::memory_limit_holds()) {
    GTEST_SKIP() << "the address-space limit is not enforced here (as under qemu-user)";
  }
  std::string metrics;
  // A record about 3.3 MB long, large enough for reading it to need memory near the limits tried
  // below.
  for (int i = 0; i < 300'000; ++i) metrics += "m" + std::to_string(i) + " = 1\n";
  const e2e::PackageFile package(e2e::record_with_metrics(metrics));
  // The unlimited run is the reference output; ASSERT stops the test if even that fails.
  const e2e::ProcessResult whole = summarize(package.path(), english);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string out_of_memory = "Cannot allocate memory (os error 12)\n";
  // A record report, so it ends with an empty line.
  const std::string in_record =
      "Unexpected error!: Unable to read Toml as license data: " + out_of_memory + "\n";
  // Accepted reports, one for each stage at which an allocation may fail: the record, the packed
  // data, or elsewhere.
  const std::string reports[] = {
      in_record,
      "Unexpected error!: I/O error while reading packed data file: " + out_of_memory,
      "Unexpected error!: " + out_of_memory,
  };
  bool record_report_seen = false;
  // Twenty-one runs, 8 to 48 MiB in steps of 2; mib << 20 gives bytes, so 8 becomes 8,388,608.
  for (rlim_t mib = 8; mib <= 48; mib += 2) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    const e2e::ProcessResult r =
        e2e::run_process(binary, {"license-summary", "-p", package.path()}, english, "", [mib] {
          const rlimit limit{mib << 20, mib << 20};
          // A child that cannot set its limit exits with 126, which the status check below
          // rejects.
          if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        });
    // A limit the run fits under must still print the whole summary and nothing on standard error.
    if (r.status == 0) {
      EXPECT_TRUE(r.out == whole.out) << r.out.size() << " bytes against " << whole.out.size();
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(std::find(std::begin(reports), std::end(reports), r.err), std::end(reports)) << r.err;
    // At least one limit must land the failure in reading the record, or the check after the loop
    // fails.
    record_report_seen = record_report_seen || r.err == in_record;
  }
  EXPECT_TRUE(record_report_seen);
}

TEST(RunProcess, ExamplePackageReads) {
  const e2e::ProcessResult r = summarize(LS_EXAMPLE_PACKAGE, english);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // Only the first line, the license ID, is checked.
  EXPECT_TRUE(r.out.starts_with("License ID: 7c9e6679-7425-40de-944b-e07fc1f90ae7\n")) << r.out;
}

}  // namespace
