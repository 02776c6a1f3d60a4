#!/usr/bin/env bash
# dev_run_test.sh PROGRAMS: what ./dev run does once it has built the programs in that folder.
set -euo pipefail

scripts=$(dirname "$0")/../../scripts
# shellcheck source=/dev/null
source "$scripts/common.sh" && source "$scripts/run.sh" && source "$scripts/run_window.sh"

scratch=$(mktemp --directory)
trap 'cat "$scratch/output"; kill -- "-$demo" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# expect_output PATTERN [FILE]
expect_output() {
  local deadline=$((SECONDS + 120))
  until grep --quiet --no-messages "$1" "${2:-$scratch/output}"; do
    if ((SECONDS > deadline)) || ! kill -0 "$demo"; then die "never printed: $1"; fi
    sleep 0.1
  done
}

# Orphans stay in the group as zombies where, as in some containers, nobody collects them.
has_live_process() {
  grep --quiet --no-messages ") [^Z] [0-9]* $demo " /proc/[0-9]*/stat
}

# The web view's own processes end a moment after the program.
interrupt() {
  local deadline=$((SECONDS + 60))
  kill -INT -- "-$demo"
  wait "$demo" || true
  while has_live_process; do
    ((SECONDS < deadline)) || die "a process was left behind"
    sleep 0.1
  done
}

# As in a terminal: the demonstration has a process group, and Ctrl+C goes to all of it.
set -o monitor

# The second round finds what the first one left.
for files in 3 4; do
  : >"$scratch/output"
  demonstrate protect_with_service "$1" "$scratch/run" >>"$scratch/output" 2>&1 &
  demo=$!
  expect_output "Tous vos dossiers sont protégés.*fichiers : $files,"
  [[ $(stat --format %a "$scratch/run/service") == 700 ]] || die "the data folder is open to others"

  echo "à suivre" >"$scratch/run/Exemple/Clients/note $files.txt"
  expect_output "Tous vos dossiers sont protégés.*fichiers : $((files + 1)),"
  interrupt
done

demonstrate protect_in_window "$1" "$scratch/run" >>"$scratch/output" 2>&1 &
demo=$!
expect_output "démarré (Poste)" "$scratch/run/desktop/data/connecteur.log"
interrupt
