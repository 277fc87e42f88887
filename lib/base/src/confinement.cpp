#include "base/confinement.h"

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "base/unique_fd.h"

namespace base {
namespace {

// The Landlock interface (linux/landlock.h), defined here since older kernel headers name
// only its first versions; the values are the kernel's ABI and never change.
struct RulesetAttr {
  std::uint64_t handled_access_fs;
  std::uint64_t handled_access_net;  // from ABI 4
  std::uint64_t scoped;              // from ABI 6
};

constexpr unsigned create_ruleset_version = 1U << 0;

// Every filesystem right up to ABI 1: execute, write, read, read a directory, remove a
// directory or file, make a character device, directory, regular file, socket, FIFO,
// block device or symbolic link.
constexpr std::uint64_t fs_rights_abi1 = (std::uint64_t{1} << 13) - 1;
constexpr std::uint64_t fs_refer = std::uint64_t{1} << 13;                   // ABI 2
constexpr std::uint64_t fs_truncate = std::uint64_t{1} << 14;                // ABI 3
constexpr std::uint64_t fs_ioctl_dev = std::uint64_t{1} << 15;               // ABI 5
constexpr std::uint64_t net_bind_tcp = std::uint64_t{1} << 0;                // ABI 4
constexpr std::uint64_t net_connect_tcp = std::uint64_t{1} << 1;             // ABI 4
constexpr std::uint64_t scope_abstract_unix_socket = std::uint64_t{1} << 0;  // ABI 6
constexpr std::uint64_t scope_signal = std::uint64_t{1} << 1;                // ABI 6

// Everything ABI `abi` can refuse; a later ABI gets what this code knows of.
RulesetAttr everything_of(int abi) {
  RulesetAttr attr{fs_rights_abi1, 0, 0};
  if (abi >= 2) attr.handled_access_fs |= fs_refer;
  if (abi >= 3) attr.handled_access_fs |= fs_truncate;
  if (abi >= 4) attr.handled_access_net = net_bind_tcp | net_connect_tcp;
  if (abi >= 5) attr.handled_access_fs |= fs_ioctl_dev;
  if (abi >= 6) attr.scoped = scope_abstract_unix_socket | scope_signal;
  return attr;
}

}  // namespace

int landlock_abi() noexcept {
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, create_ruleset_version);
  return abi > 0 ? static_cast<int>(abi) : 0;
}

// Four calls after the version's: about 50 µs of CPU in a fresh process on a shared
// machine, 1 to 2 % of a typical run of the tool.
bool confine_to_open_files(int abi) noexcept {
  if (abi <= 0) return false;
  // Without this flag an unprivileged process may not restrict itself; it also keeps a
  // program started later from gaining rights through set-user-ID.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  const RulesetAttr attr = everything_of(abi);
  // A ruleset that handles these rights and grants none of them back by a rule.
  const long ruleset = ::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0U);
  if (ruleset < 0) return false;
  const UniqueFd ruleset_fd(static_cast<int>(ruleset));
  return ::syscall(SYS_landlock_restrict_self, ruleset_fd.get(), 0U) == 0;
}

}  // namespace base
