#!/bin/sh
# package_test.sh OUT_DIR [dpkg-buildpackage options]: builds the Debian package twice
# without its tests (DEB_BUILD_OPTIONS=nocheck), from copies of the source without git
# metadata in two differently named folders (without blanks: dpkg-buildflags maps the build
# folder out of the debug information only then), and requires the same bytes of every package
# file; then runs the binary of the .deb unpacked into a scratch root on the example, the
# autopkgtest (with autopkgtest's null runner where it is installed, else its command
# directly) and lintian on the upload. Skipped (77) without dpkg-buildpackage and debhelper.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: package_test.sh OUT_DIR [dpkg-buildpackage options]}
shift
for tool in dpkg-buildpackage dh; do
  command -v "$tool" >/dev/null 2>&1 || { echo "package_test: $tool not found: skipped"; exit 77; }
done
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

for build in first other-name; do
  echo "package_test: building in $out/$build"
  DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
    sh "$here/scripts/build_package.sh" "$out/$build" "$@" >"$out/$build.log" 2>&1 ||
    { tail -50 "$out/$build.log"; exit 1; }
done

# The packages and the source package; the .buildinfo and .changes name the build's own
# environment (its folder among it) and the checksums of these files.
cd "$out/first"
compared=0
for file in *.deb *.dsc *.tar.*; do
  if ! cmp "$file" "$out/other-name/$file"; then
    echo "package_test: $file differs between the two builds" >&2
    exit 1
  fi
  compared=$((compared + 1))
done
[ "$compared" -ge 4 ] || { echo "package_test: only $compared package files" >&2; exit 1; }
sha256sum *.deb *.dsc *.tar.*
echo "package_test: $compared files byte-identical in the two builds"

deb=$(ls license-summary_*.deb)
dpkg -x "$deb" "$out/root"
binary="$out/root/usr/bin/license-summary"

# One version in the package, the binary's text and its package note; an unreleased entry's
# sorts below its release.
version=$(dpkg-deb -f "$deb" Version)
grep -q -a -F "license-summary $version" "$binary" ||
  { echo "package_test: the binary's version text is not $version" >&2; exit 1; }
readelf --notes "$binary" | grep -q -F "\"version\":\"$version\"" ||
  { echo "package_test: the binary's package note does not name $version" >&2; exit 1; }
if [ "$(dpkg-parsechangelog -l "$here/debian/changelog" -SDistribution)" = UNRELEASED ]; then
  dpkg --compare-versions "$version" lt "${version%%~*}" ||
    { echo "package_test: snapshot $version does not sort below ${version%%~*}" >&2; exit 1; }
  echo "package_test: snapshot $version sorts below its release ${version%%~*}"
fi
cd "$here"
LICENSE_SUMMARY="$binary" sh debian/tests/example-summary
echo "package_test: the unpacked $deb prints the example's summary"

if command -v autopkgtest >/dev/null 2>&1; then
  autopkgtest "$out/first"/*.changes -- null
else
  echo "package_test: autopkgtest not found: its command run on the unpacked binary above"
fi

if command -v lintian >/dev/null 2>&1; then
  lintian -I --pedantic --fail-on error,warning,info,pedantic "$out/first"/*.changes
  echo "package_test: lintian reports no tag"
else
  echo "package_test: lintian not found: not checked"
fi
