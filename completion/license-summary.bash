# bash completion for license-summary
_license_summary() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    -p|--license-path)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -X '!*.zip' -- "$cur") $(compgen -d -- "$cur"))
      return
      ;;
  esac
  COMPREPLY=($(compgen -W '-p --license-path --help' -- "$cur"))
}
complete -F _license_summary license-summary
