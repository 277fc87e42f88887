#!/bin/sh
# lint_format_test.sh <lint_format.sh> <.clang-format>: the format lint on a scratch git
# checkout of one file, one row per case; skipped (77) without git or clang-format.
set -u
lint=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
style=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
command -v git >/dev/null 2>&1 || { echo "git not found"; exit 77; }
command -v "${CLANG_FORMAT:-clang-format}" >/dev/null 2>&1 || { echo "clang-format not found"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

formatted='int answer() { return 42; }\n'
misformatted='int   answer( ){return 42;}\n'
opted_out='// clang-format off\nint   answer( ){return 42;}\n'

failures=0
# row <name> <want: pass|fail> <file text> <checkout: git|plain> <text the output holds>
#     [VAR=value...]
row() {
  name=$1 want=$2 text=$3 checkout=$4 said=$5
  shift 5
  folder="$scratch/$(printf '%s' "$name" | tr -c 'a-z0-9' '-')"
  mkdir -p "$folder"
  cp "$style" "$folder/.clang-format"
  printf "$text" >"$folder/answer.cpp"
  if [ "$checkout" = git ]; then
    git -C "$folder" init -q && git -C "$folder" add .clang-format answer.cpp
  fi
  status=0
  (cd "$folder" && env "$@" sh "$lint") >"$folder.log" 2>&1 || status=$?
  if { [ "$want" = pass ] && [ "$status" -ne 0 ]; } ||
     { [ "$want" = fail ] && [ "$status" -eq 0 ]; } ||
     { [ -n "$said" ] && ! grep -q -e "$said" "$folder.log"; }; then
    echo "FAIL: $name: status $status, expected to $want saying '$said'"
    cat "$folder.log"
    failures=$((failures + 1))
  else
    echo "ok: $name (status $status)"
  fi
}

row "formatted file" pass "$formatted" git ''
row "misformatted file" fail "$misformatted" git 'answer.cpp:1:.*-Wclang-format-violations'
row "misformatted file that opts out" pass "$opted_out" git ''
row "git missing" fail "$misformatted" git 'nonexistent/git' GIT=/nonexistent/git
row "clang-format missing" fail "$formatted" git 'nonexistent/clang-format' \
  CLANG_FORMAT=/nonexistent/clang-format
row "not a git checkout" fail "$misformatted" plain 'not a git repository'
[ "$failures" -eq 0 ]
