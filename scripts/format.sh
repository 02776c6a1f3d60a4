# ./dev format

command_format() {
  local mode page_script
  case ${1:-} in
    '') mode=(-i) page_script=format ;;
    --check) mode=(--dry-run --Werror) page_script=check-format ;;
    *) die "format takes no argument but --check" ;;
  esac
  need "${format_packages[@]}"
  provide_node_modules

  step "Format"
  project_files '*.cpp' '*.h' |
    xargs --null --no-run-if-empty --max-args 32 --max-procs "$jobs" clang-format-14 "${mode[@]}"
  browser_npm run --silent "$page_script"
  # The files of scripts/ share the variables of ./dev, so they are checked as one text with it.
  shellcheck "$root/.ci/run" <(cat "$root/dev" "$root"/scripts/*.sh)
  project_files '*.sh' | grep --null-data --invert-match --fixed-strings "$root/scripts/" |
    xargs --null shellcheck
}

# The project's own files that match one of the patterns, each followed by a NUL.
project_files() {
  local pattern
  for pattern in "$@"; do
    find "$root" -mindepth 1 \( -path "$root/build" -o -name node_modules -o -name '.*' \) -prune \
      -o -type f -name "$pattern" -print0
  done
}
