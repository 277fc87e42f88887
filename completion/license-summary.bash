# bash completion for license-summary
# Uses bash-completion's helpers when they are loaded (quoting, ~, $VAR); otherwise a form
# that keeps file names with spaces whole.
_license_summary() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null; then
    _init_completion || return
  else
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    # A typed "my\ lic" or "'my lic" stands for the name "my lic".
    cur=${cur#[\"\']}
    cur=${cur//\\/}
  fi

  case $prev in
    -p | --license-path)
      if declare -F _filedir >/dev/null; then
        _filedir zip # also *.ZIP
      else
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -X '!*.[zZ][iI][pP]' -- "$cur") $(compgen -d -- "$cur"))
      fi
      return
      ;;
  esac

  # After a help request nothing may follow; after the path only a help request may.
  local i have_path=
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --help | help) return ;;
      -p | --license-path) have_path=1 && ((i++)) ;;
    esac
  done
  if [[ $have_path ]]; then
    COMPREPLY=($(compgen -W '--help help' -- "$cur"))
  else
    COMPREPLY=($(compgen -W '-p --license-path --help help' -- "$cur"))
  fi
}
complete -F _license_summary license-summary
