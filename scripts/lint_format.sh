#!/bin/sh
# Checks every tracked C++ source and header against .clang-format, but those that opt out
# with `// clang-format off` (generated tables). Fails on any finding, and when git or
# clang-format is missing or fails: each step's status is its own, with no pipe between.
# GIT and CLANG_FORMAT name the tools (default: git, clang-format).
set -eu
git=${GIT:-git}
clang_format=${CLANG_FORMAT:-clang-format}
list=$(mktemp)
trap 'rm -f "$list"' EXIT

# git grep exits 1 when it lists no file, which is no failure here; anything above is.
status=0
"$git" grep -z -L -e '// clang-format off' -- '*.h' '*.cpp' >"$list" || status=$?
if [ "$status" -gt 1 ]; then
  echo "lint-format: '$git grep' failed with status $status" >&2
  exit 1
fi
xargs -0 -r "$clang_format" --dry-run --Werror <"$list"
