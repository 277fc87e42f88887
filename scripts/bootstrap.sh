#!/bin/sh
# Installs the Debian packages of the named sets, and only those that are missing.
# Run as root on a fresh Debian machine; a no-op when all are there.
#
#   build    what building the tool needs (make run)
#   test     build, plus what the tests, benchmarks, fuzzing and lint need (make test)
#   package  build, plus what making the Debian package needs (make package)
#   cross    build, plus the cross compilers and qemu-user (make cross-test)
set -eu

# lld lays out the functions of a short run together in the static binary (see README).
build_set="
cmake
g++
lld
make
pkg-config
zlib1g-dev
libbz2-dev
libzstd-dev
libdeflate-dev
"

test_set="
libgtest-dev
libgmock-dev
libbenchmark-dev
nlohmann-json3-dev
libtomlplusplus-dev
clang-14
libclang-rt-14-dev
clang-format
clang-tidy
python3
zip
unzip
bzip2
zstd
time
valgrind
bash-completion
"

# dpkg-buildflags and dpkg-shlibdeps; cpack looks at the binary with file.
# lintian checks the package: lintian -I --pedantic build-deb/license-summary_*.deb
package_set="
dpkg-dev
file
lintian
"

# Debian's cross compilers for the architectures that make cross-test covers; the target's
# own libraries are unpacked by scripts/cross_test.sh, never installed.
cross_set="
g++-aarch64-linux-gnu
g++-s390x-linux-gnu
g++-i686-linux-gnu
qemu-user
"

if [ $# -eq 0 ]; then
  set -- test
fi
packages=$build_set
for set_name in "$@"; do
  case $set_name in
    build) ;;
    test) packages="$packages $test_set" ;;
    package) packages="$packages $package_set" ;;
    cross) packages="$packages $cross_set" ;;
    *)
      echo "bootstrap: unknown set '$set_name' (build, test, package or cross)" >&2
      exit 2
      ;;
  esac
done

missing=""
for p in $packages; do
  if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

echo "bootstrap: installing$missing"
if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap: run as root to install:$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
