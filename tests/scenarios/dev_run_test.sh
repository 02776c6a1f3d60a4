#!/usr/bin/env bash
# dev_run_test.sh PROGRAMS: what ./dev run does once it has built the programs in that folder.
set -euo pipefail

scripts=$(dirname "$0")/../../scripts
# shellcheck source=/dev/null
source "$scripts/common.sh" && source "$scripts/run.sh"

scratch=$(mktemp --directory)
trap 'cat "$scratch/output"; kill -- "-$demo" 2>/dev/null || true; rm -rf "$scratch"' EXIT

expect_output() {
  local deadline=$((SECONDS + 120))
  until grep --quiet "$1" "$scratch/output"; do
    if ((SECONDS > deadline)) || ! kill -0 "$demo"; then die "never printed: $1"; fi
    sleep 0.1
  done
}

# As in a terminal: the demonstration has a process group, and Ctrl+C goes to all of it.
set -o monitor

# The second round finds what the first one left.
for files in 3 4; do
  : >"$scratch/output"
  demonstrate "$1" "$scratch/run" >>"$scratch/output" 2>&1 &
  demo=$!
  expect_output "Tous vos dossiers sont protégés.*fichiers : $files,"
  [[ $(stat --format %a "$scratch/run/service") == 700 ]] || die "the data folder is open to others"

  echo "à suivre" >"$scratch/run/Exemple/Clients/note $files.txt"
  expect_output "Tous vos dossiers sont protégés.*fichiers : $((files + 1)),"

  kill -INT -- "-$demo"
  wait "$demo" || true
  if kill -0 -- "-$demo" 2>/dev/null; then die "a process was left behind"; fi
done
