#include "cli/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <utility>

#include "base/confinement.h"
#include "base/fd_sink.h"
#include "base/text_sink.h"
#include "base/unique_fd.h"
#include "cli/command_line.h"
#include "closed_pipe.h"
#include "i18n/localization.h"
#include "line_writer.h"
#include "package/run_error.h"
#include "package/unpack_license.h"
#include "resources/builtin.h"
#include "summary.h"

namespace cli {
namespace {

constexpr std::string_view license_entry = "license.toml";

// Off only in builds for the sanitizers, whose runtimes open files of their own.
constexpr bool confine_after_open = LS_CONFINE;

// Registers English, then Russian only if English succeeded; a failure is a notice only.
void register_builtin_resources() {
  auto registered = i18n::register_resource("en", resources::english);
  if (registered) registered = i18n::register_resource("ru", resources::russian);
  if (!registered) {
    const std::string notice =
        "No localization avaliable!. " + base::to_string(registered.error()) + "\n";
    (void)base::write_all(STDERR_FILENO, notice);
  }
}

// Read-only and never created; the path is used exactly as given. A FIFO would block the
// open until some writer appears, so the open does not wait; blocking reads are restored
// at once, and the reader's first positioned read then fails as it does on a pipe. The path
// is taken over, so that its text is released as soon as the open returns.
// NOLINTNEXTLINE(performance-unnecessary-value-param): by value on purpose, see above
base::Result<base::UniqueFd, base::OsError> open_package(std::string path) {
  base::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return base::Unexpected(base::OsError::last());
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
    return base::Unexpected(base::OsError::last());
  }
  return file;
}

base::Result<license::LicenseData, package::RunError> read_package(std::string path) {
  auto opened = open_package(std::move(path));
  if (!opened) return base::Unexpected(package::RunError::open_file(opened.error()));
  // From here on the run reads the open package and writes to its standard streams only:
  // the rights to open a file, start a program or reach the network go before the first
  // byte of the package is decoded, so that a fault in a decoder cannot use them.
  if constexpr (confine_after_open) (void)base::confine_to_open_files();
  auto data = package::unpack_license(std::move(*opened), license_entry);
  if (!data) return base::Unexpected(package::RunError(std::move(data).error()));
  return std::move(*data);
}

int report(const package::RunError& error) {
  const std::string line =
      i18n::lookup_message("unexpected_error") + ": " + base::to_string(error) + "\n";
  (void)base::write_all(STDERR_FILENO, line);
  return 1;
}

}  // namespace

int run(int argc, const char* const* argv) {
  // A closed pipe on standard output, or output past the file-size limit, comes back from
  // the write as an error value (EPIPE, EFBIG) instead of a signal in the middle of it: a
  // closed pipe then ends the run quietly by SIGPIPE (unless the caller ignores it),
  // anything else is reported.
  hold_back_pipe_signal();
  std::signal(SIGXFSZ, SIG_IGN);

  CommandLineArgs args = parse_command_line(argc, argv);
  register_builtin_resources();

  auto data = read_package(std::move(args.license_path));
  if (!data) return report(data.error());

  LineWriter out(STDOUT_FILENO);
  print_license_summary(*data, out);
  if (auto flushed = out.flush(); !flushed) {
    end_if_reader_left(flushed.error());
    return report(package::RunError::write_output(flushed.error()));
  }
  return 0;
}

}  // namespace cli
