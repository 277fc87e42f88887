#!/bin/sh
# bootstrap_test.sh <bootstrap.sh>: the bootstrap as a system without apt-get meets it;
# skipped (77) without pkg-config, which tells it where the libraries are.
set -u
bootstrap=$1
command -v pkg-config >/dev/null 2>&1 || { echo "pkg-config not found"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# row <name> <want status> <want standard error> [VAR=value...]
row() {
  name=$1 want_status=$2 want_err=$3
  shift 3
  status=0
  env APT_GET=/nonexistent/apt-get "$@" sh "$bootstrap" build >"$scratch/out" 2>"$scratch/err" ||
    status=$?
  if [ "$status" -ne "$want_status" ] || [ "$(cat "$scratch/err")" != "$want_err" ] ||
     [ -s "$scratch/out" ]; then
    echo "FAIL: $name: status $status (expected $want_status), standard error:"
    cat "$scratch/err"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

row "everything found: nothing to do" 0 ""
row "no library found: one message names each" 1 "bootstrap: this system has no apt-get; \
install these with its package manager and run again:
  zlib's development files
  zstd's development files (1.4.4 or later)
  libdeflate's development files" PKG_CONFIG_LIBDIR="$scratch/empty"
[ "$failures" -eq 0 ]
