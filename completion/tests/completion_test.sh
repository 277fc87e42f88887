#!/bin/bash
# completion_test.sh <completion file> plain|bash-completion
# Drives the completion function as bash's readline would (COMP_WORDS, COMP_CWORD,
# COMP_LINE, COMP_POINT) in a folder of awkward names, and compares COMPREPLY with the
# expected candidates. "plain" runs it alone; "bash-completion" with that package's
# helpers loaded first. Exits 77 (skipped) when the package is not installed.
set -u

completion_file=$1
mode=$2
bash_completion=${BASH_COMPLETION_SCRIPT:-/usr/share/bash-completion/bash_completion}

if [[ $mode == bash-completion ]]; then
  if [[ ! -r $bash_completion ]]; then
    echo "skipped: $bash_completion not found (Debian package bash-completion)"
    exit 77
  fi
  # shellcheck source=/dev/null
  source "$bash_completion"
fi
# shellcheck source=/dev/null
source "$completion_file"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch 'my license.zip' UPPER.ZIP notes.txt zip.txt
mkdir 'sub dir'

# The words as typed, the last one being completed; prints the candidates sorted, one
# line each.
complete_words() {
  COMP_WORDS=(license-summary "$@")
  COMP_CWORD=$#
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _license_summary license-summary "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  if ((${#COMPREPLY[@]})); then
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
  fi
}

failures=0
# check <want: candidates joined by "|"> <typed words...>
check() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@" | paste -sd '|')
  if [[ $got != "$want" ]]; then
    printf 'FAIL [%s] license-summary %s\n  want: %s\n  got:  %s\n' "$mode" "$*" "$want" "$got"
    failures=$((failures + 1))
  fi
}

check '--help|--license-path|-p|help' ''
check 'help' 'h'
check '--help|--license-path' '--'
check 'UPPER.ZIP|my license.zip|sub dir' -p ''
check 'my license.zip' --license-path 'my'
check 'UPPER.ZIP' -p 'U'
check 'sub dir' -p 'su'
check '' -p 'notes'
check '--help|help' -p 'x.zip' ''
check '--help|help' -p 'help' ''
check '' help ''
check '' --help '-'
# A quoted word reaches compgen dequoted only from readline itself, so with
# bash-completion's helpers these two hold at a real prompt alone.
if [[ $mode == plain ]]; then
  check 'my license.zip' -p 'my\ '
  check 'my license.zip' -p "'my l"
fi

if ((failures)); then
  echo "$failures completion case(s) failed [$mode]"
  exit 1
fi
echo "all completion cases passed [$mode]"
