#!/bin/sh
# Makes sure that what the named sets need is there, and installs only what is missing.
# A no-op when everything is found, whatever installed it; on Debian, run as root, it
# installs the missing Debian packages; on a system without apt it says in one message
# what to install.
#
#   build          what building the tool needs (make run)
#   test           build, plus what the tests, benchmarks, fuzzing and lint need (make test)
#   package        dpkg-buildpackage, debhelper and the package's Build-Depends (make package)
#   package-check  package, plus lintian (make lint-package)
#   cross          build, plus the cross compilers and qemu-user (make cross-test)
set -eu
cd "$(dirname "$0")/.."

# One need a line: the Debian package, how to find it without dpkg, what to install
# elsewhere. Found by: cmd:NAME a command, pc:NAME a pkg-config module, h:NAME a C header,
# file:PATH a file, - not checked outside Debian. A trailing ? marks what the build can do
# without (lld lays out the functions of a short run together in the static binary; the
# package's test is skipped without Debian's tools).
build_set="
cmake cmd:cmake CMake 3.25 or later
g++ cmd:g++ a C++20 compiler (g++ 12 or later)
lld cmd:ld.lld? the lld linker
make cmd:make make
pkg-config cmd:pkg-config pkg-config
zlib1g-dev pc:zlib zlib's development files
libbz2-dev h:bzlib.h bzip2's development files
libzstd-dev pc:libzstd zstd's development files (1.4.4 or later)
libdeflate-dev pc:libdeflate libdeflate's development files
"

test_set="
libgtest-dev pc:gtest GoogleTest
libgmock-dev pc:gmock GoogleMock
libbenchmark-dev pc:benchmark Google Benchmark
nlohmann-json3-dev pc:nlohmann_json nlohmann-json
libtomlplusplus-dev pc:tomlplusplus toml++
clang-14 cmd:clang-14 clang 14
libclang-rt-14-dev - clang 14's sanitizer and libFuzzer runtimes
clang-format cmd:clang-format clang-format
clang-tidy cmd:clang-tidy-14 clang-tidy 14
git cmd:git git
python3 cmd:python3 Python 3
zip cmd:zip zip
unzip cmd:unzip unzip
bzip2 cmd:bzip2 bzip2
zstd cmd:zstd zstd
time file:/usr/bin/time GNU time
valgrind cmd:valgrind valgrind
linux-perf cmd:perf? perf, for the CPU-time figures
hyperfine cmd:hyperfine? hyperfine, for the wall-time figures
bash-completion pc:bash-completion bash-completion
dpkg-dev cmd:dpkg-buildpackage? dpkg-dev
debhelper cmd:dh? debhelper
lintian cmd:lintian? lintian
"

# The rest of what building the package needs is debian/control's Build-Depends.
package_set="
dpkg-dev cmd:dpkg-buildpackage dpkg-dev
debhelper cmd:dh debhelper
"

package_check_set="
lintian cmd:lintian lintian
"

# Debian's cross compilers for the architectures that make cross-test covers; the target's
# own libraries are unpacked by scripts/cross_test.sh, never installed.
cross_set="
g++-aarch64-linux-gnu cmd:aarch64-linux-gnu-g++ Debian's cross compiler for arm64
g++-s390x-linux-gnu cmd:s390x-linux-gnu-g++ Debian's cross compiler for s390x
g++-i686-linux-gnu cmd:i686-linux-gnu-g++ Debian's cross compiler for i386
qemu-user cmd:qemu-s390x qemu-user
"

if [ $# -eq 0 ]; then
  set -- test
fi
needs=""
build_deps=no
for set_name in "$@"; do
  case $set_name in
    build) needs="$needs$build_set" ;;
    test) needs="$needs$build_set$test_set" ;;
    package) needs="$needs$package_set" build_deps=yes ;;
    package-check) needs="$needs$package_set$package_check_set" build_deps=yes ;;
    cross) needs="$needs$build_set$cross_set" ;;
    *)
      echo "bootstrap: unknown set '$set_name' (build, test, package, package-check or cross)" >&2
      exit 2
      ;;
  esac
done

found() {
  case $1 in
    cmd:*) command -v "${1#cmd:}" >/dev/null 2>&1 ;;
    pc:*) pkg-config --exists "${1#pc:}" 2>/dev/null ;;
    h:*) printf '#include <%s>\n' "${1#h:}" | "${CC:-cc}" -E -x c - >/dev/null 2>&1 ;;
    file:*) [ -e "${1#file:}" ] ;;
    *) true ;;
  esac
}

# APT_GET names another apt-get (a missing one shows what other systems are told).
apt_get=${APT_GET:-apt-get}
have_apt() {
  command -v "$apt_get" >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1
}

installed() {
  dpkg-query -W -f '${Status}' "$1" 2>/dev/null | grep -q ' installed$'
}

# The packages missing, and what to install where there is no apt. On Debian a package
# counts when dpkg has it installed and its check finds it, so that a need met some other
# way (a CMake of one's own) installs nothing.
missing=""
wanted=""
nl='
'
while read -r package check what; do
  [ -n "$package" ] || continue
  optional=no
  case $check in *\?) optional=yes check=${check%\?} ;; esac
  if have_apt; then
    if ! found "$check" || { [ "$check" = - ] && ! installed "$package"; }; then
      installed "$package" || missing="$missing $package"
    fi
  elif [ "$optional" = no ] && ! found "$check"; then
    wanted="$wanted$nl  $what"
  fi
done <<EOF
$needs
EOF

if ! have_apt; then
  if [ -n "$wanted" ]; then
    echo "bootstrap: this system has no apt-get; install these with its package manager" \
      "and run again:$wanted" >&2
    exit 1
  fi
  exit 0
fi

as_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "bootstrap: run as root to install:$1" >&2
    exit 1
  fi
}

updated=no
if [ -n "$missing" ]; then
  echo "bootstrap: installing$missing"
  as_root "$missing"
  export DEBIAN_FRONTEND=noninteractive
  "$apt_get" update -q
  updated=yes
  # shellcheck disable=SC2086
  "$apt_get" install -y -q --no-install-recommends $missing
fi

# Build-Depends, with the build profiles in effect (nocheck leaves the tests' out).
if [ "$build_deps" = yes ]; then
  profiles=${DEB_BUILD_PROFILES:-}
  if ! dpkg-checkbuilddeps ${profiles:+-P"$profiles"} >/dev/null 2>&1; then
    echo "bootstrap: installing the Build-Depends of debian/control"
    as_root " the Build-Depends of debian/control"
    export DEBIAN_FRONTEND=noninteractive
    [ "$updated" = yes ] || "$apt_get" update -q
    "$apt_get" build-dep -y -q --no-install-recommends ${profiles:+-P "$profiles"} ./
  fi
fi
