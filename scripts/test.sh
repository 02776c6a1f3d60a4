# ./dev test

command_test() {
  if (($# > 0)); then
    run_tests "$@"
    return
  fi
  command_format --check
  command_tidy ""
  run_tests asan
  run_tests tsan core
  run_tests windows
  step "All passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
}

# run_tests PRESET [LABEL [FILTER]]: a label is the name of a module or of a test program.
run_tests() {
  local preset=$1 label=${2:-} filter=${3:-*}
  local ctest=(
    env --chdir "$root" GTEST_FILTER="$filter"
    ctest --preset "$preset" --parallel "$jobs" --no-tests=error --no-label-summary
  )
  [[ -z $label ]] || ctest+=(--label-regex "^$label\$")
  # A filter that matches nothing passes: show what did run.
  [[ $filter == '*' ]] || ctest+=(--verbose)

  if [[ $preset != windows && ${label:-browser} == browser ]]; then provide_browser; fi
  [[ $preset == windows ]] || need "${display_packages[@]}" "${run_packages[@]}"
  build "$preset" "tests-${label:-all}"
  step "Testing $preset: ${label:-all}"
  if [[ $preset == windows ]]; then with_wine "${ctest[@]}"; else "${ctest[@]}"; fi
}
