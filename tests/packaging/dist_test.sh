#!/bin/sh
# dist_test.sh BUILD_DIR: unpacks the tarball of `make dist` into a scratch folder and runs
# the binary from there on the example package; the manual page, the completion and the
# copyright file sit beside it.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "${1:?usage: dist_test.sh BUILD_DIR}" && pwd)
set -- "$build_dir"/license-summary-*.tar.gz
[ $# -eq 1 ] && [ -f "$1" ] || { echo "dist_test: not one tarball in $build_dir" >&2; exit 1; }
tarball=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/moved here"
tar -xzf "$tarball" -C "$scratch/moved here"
folder="$scratch/moved here/$(basename "$tarball" .tar.gz)"
for file in bin/license-summary share/man/man1/license-summary.1.gz \
  share/bash-completion/completions/license-summary share/doc/license-summary/copyright; do
  [ -f "$folder/$file" ] || { echo "dist_test: $file missing from $tarball" >&2; exit 1; }
done
cd "$here"
LICENSE_SUMMARY="$folder/bin/license-summary" sh debian/tests/example-summary
echo "dist_test: $(basename "$tarball") runs from an unpacked folder"
