#!/bin/sh
# Installs the Debian packages that building and testing need, and only those
# that are missing. Run as root on a fresh Debian machine; a no-op when all are there.
set -eu

packages="
cmake
g++
lld
make
pkg-config
zlib1g-dev
libdeflate-dev
libbz2-dev
libzstd-dev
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
"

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
