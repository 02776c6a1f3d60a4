# ./dev bench

command_bench() {
  local name missed=() scratch=$root/build/bench
  (($# > 0)) || set -- unchanged first-copy large-file deletions churn month
  build linux nimbrale-bench

  # On the disk of the project: /tmp may be held in memory.
  rm -rf "$scratch"
  mkdir "$scratch"
  for name in "$@"; do
    TMPDIR=$scratch "$root/build/linux/bin/nimbrale-bench" "$name" || missed+=("$name")
  done
  ((${#missed[@]} == 0)) || die "not reached: ${missed[*]}"
}
