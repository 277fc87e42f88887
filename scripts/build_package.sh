#!/bin/sh
# build_package.sh OUT_DIR [dpkg-buildpackage options]: builds the Debian source and binary packages with
# dpkg-buildpackage from a copy of this source tree in OUT_DIR/license-summary-VERSION/
# (build folders, git metadata and debhelper's leftovers stay out). The .deb, the -dbgsym
# package, the source package, the .buildinfo and the .changes land in OUT_DIR, which is
# emptied first. DEB_BUILD_OPTIONS=nocheck leaves the tests out.
set -eu
out=${1:?usage: build_package.sh OUT_DIR [dpkg-buildpackage options]}
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -SVersion)
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
copy="$out/license-summary-$version"
mkdir "$copy"
tar -C "$source_dir" -cf "$out/source.tar" --exclude=./.git --exclude='./build*' \
  --exclude=./corpus --exclude='./obj-*' --exclude=./debian/.debhelper \
  --exclude=./debian/license-summary --exclude=./debian/tmp --exclude=./debian/files \
  --exclude='./debian/*.substvars' --exclude=./debian/debhelper-build-stamp \
  --exclude='__pycache__' --exclude='*.tmp' .
tar -C "$copy" -xf "$out/source.tar"
rm "$out/source.tar"
cd "$copy"
dpkg-buildpackage -us -uc "$@"
