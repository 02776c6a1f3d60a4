# ./dev fuzz

# The targets run side by side. What they learn stays in build/fuzz/NAME/corpus for the next run.
command_fuzz() {
  local seconds=${1:-60} names=(multistatus request_line) name failed=0
  [[ $seconds =~ ^[1-9][0-9]*$ ]] || die "fuzz takes a number of seconds"
  build fuzz "${names[@]/%/_fuzzer}"

  step "Fuzzing for $seconds s: ${names[*]}"
  local -A process
  for name in "${names[@]}"; do
    run_fuzzer "$name" "$seconds" &
    process[$name]=$!
  done
  for name in "${names[@]}"; do
    wait "${process[$name]}" || failed=1
  done
  ((failed == 0)) || die "to replay a finding: build/fuzz/bin/NAME_fuzzer FILE"
}

run_fuzzer() {
  local name=$1 seconds=$2
  local source=$root/tests/fuzz/$name work=$root/build/fuzz/$name
  mkdir -p "$work/corpus"
  if UBSAN_OPTIONS=print_stacktrace=1 "$root/build/fuzz/bin/${name}_fuzzer" \
    -max_total_time="$seconds" -timeout=30 -print_funcs=0 -dict="$source/dictionary" \
    -artifact_prefix="$work/" "$work/corpus" "$source/seeds" 2>"$work/log"; then
    echo "$name: $(tail --lines 1 "$work/log")"
  else
    grep --invert-match '^#[0-9]' "$work/log" >&2
    return 1
  fi
}
