# ./dev tidy
#
# clang-tidy takes seconds for each source. So a clean verdict is kept in build/tidy/clean, named by
# a digest of all that went into it: the tool, its settings, the flags and every included file.

command_tidy() {
  local work=$root/build/tidy path=${1:-} preset
  [[ -e $root/$path ]] || die "the project has no $path"
  need "${tidy_packages[@]}"
  for preset in fuzz windows; do
    provide_for_preset "$preset"
    configure "$preset"
  done
  rm -rf "$work/inputs"
  mkdir -p "$work/inputs" "$work/clean"
  write_tidy_database >"$work/compile_commands.json"
  describe_tidy_inputs "$work" | split --lines 1 --suffix-length 4 - "$work/inputs/"

  step "clang-tidy: ${path:-all}"
  export -f tidy_source
  # shellcheck disable=SC2016  # The arguments are xargs's.
  list_unchecked_sources "$work" "$root/$path" |
    xargs --null --no-run-if-empty --max-args 2 --max-procs "$jobs" \
      bash -c 'tidy_source "$@"' tidy "$work" || die "clang-tidy has findings"
}

# The fuzz preset is clang's and has every Linux source. The others are taken from the Windows
# build, with the headers of its compiler.
write_tidy_database() {
  local compiler=x86_64-w64-mingw32-g++-posix headers
  headers=$($compiler -print-file-name=include)/c++
  jq --slurp --arg generated "$root/build/" --arg compiler "$compiler" --arg clang \
    "$(command -v clang++-14) --target=x86_64-w64-mingw32 -Wno-unknown-warning-option \
     -isystem $headers -isystem $headers/x86_64-w64-mingw32" '
      add
      | map(select(.file | endswith(".cpp") and (startswith($generated) | not)))
      | unique_by(.file)
      | map(.command |= (split($compiler) as [$_, $flags]
                         | if $flags then $clang + ($flags | sub(" -Wa,\\S+"; "")) else . end))
    ' "$root"/build/{fuzz,windows}/compile_commands.json
}

# One line for each source: its path, a tab, and all that its verdict depends on.
describe_tidy_inputs() {
  local work=$1 settings
  settings=$(clang-tidy-14 --version | grep version && cat "$root/.clang-tidy")
  clang-scan-deps-14 -j "$jobs" --format experimental-full \
    --compilation-database "$work/compile_commands.json" >"$work/includes.json"
  jq --raw-output '.["translation-units"][]["file-deps"][]' "$work/includes.json" |
    LC_ALL=C sort --unique | xargs --delimiter '\n' sha256sum >"$work/sums"

  jq --raw-output --arg settings "$settings" --rawfile sums "$work/sums" \
    --slurpfile database "$work/compile_commands.json" '
      ($sums | split("\n") | INDEX(.[66:])) as $sum_of
      | ($database[0] | INDEX(.file)) as $entry_of
      | .["translation-units"][]
      | .["input-file"] as $source
      | "\($source)\t\([$settings, $entry_of[$source].command, $sum_of[.["file-deps"][]]])"
    ' "$work/includes.json"
}

# Each source below a path that has no verdict, and the name of the one it needs; a NUL ends each.
list_unchecked_sources() {
  local work=$1 path=$2 digest inputs source
  sha256sum "$work"/inputs/* | while read -r digest inputs; do
    IFS=$'\t' read -r source _ <"$inputs"
    if [[ $source == "$path"* && ! -e $work/clean/$digest ]]; then
      printf '%s\0' "$source" "$digest"
    fi
  done
}

tidy_source() {
  local work=$1 source=$2 digest=$3 findings
  if findings=$(clang-tidy-14 --quiet -p "$work" "$source" 2>&1); then
    touch "$work/clean/$digest"
  else
    grep --invert-match ' generated\.$' <<<"$findings" >&2
    return 1
  fi
}
