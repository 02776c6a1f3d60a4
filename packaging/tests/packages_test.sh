#!/usr/bin/env bash
# packages_test.sh PACKAGES VERSION PROGRAMS LOADER
#
# Runs in a Wine whose services have the same NBRL_DATA_DIR as it. LOADER is a stand-in.
set -euo pipefail

packages=$1 version=$2 programs=$3 loader=$4
assemble=$(dirname "$(realpath "$0")")/../assemble.sh
work=$(mktemp --directory)
installed=$WINEPREFIX/drive_c/Program\ Files/Nimbrale
data=$(wine winepath --unix "$NBRL_DATA_DIR")
trap 'echo "failed at line $LINENO: $BASH_COMMAND" >&2' ERR
trap 'rm -rf "$work" "$installed" "$data"' EXIT
set -o errtrace

eventually() {
  local limit=$((SECONDS + 120))
  until "$@"; do
    ((SECONDS < limit))
    sleep 0.1
  done
}

# What a ZIP file holds beside its licences, on one line.
files_of() {
  unzip -Z1 "$1" | grep --invert-match '^licences/' | LC_ALL=C sort | xargs
}

# refuses MESSAGE PROGRAMS [LOADER]
refuses() {
  if "$assemble" "$2" "$work/out" 1.0 "${3:-}" 2>"$work/errors"; then false; fi
  grep --quiet "$1" "$work/errors"
  [[ ! -e $work/out ]]
}

the_unpacked_service_starts_and_answers() {
  local service='C:\Program Files\Nimbrale\nimbrale-service.exe' port token reply running
  (cd "$packages" && sha256sum --check --quiet SHA256SUMS)
  rm -rf "$installed" "$data"
  unzip -q "$packages/nimbrale-serveur-$version.zip" -d "$installed"

  # Wine gives every file to its one user, whom the program that users receive does not trust
  # whatever the environment says: it can only be run in a console here.
  wine "$service" uninstall
  if wine "$service" install 2>"$work/errors"; then false; fi
  grep --quiet '^installation refusée : ' "$work/errors"
  wine "$service" run >"$work/run" 2>&1 &
  running=$!
  eventually test -s "$data/ipc.json"
  read -r port token < <(jq --raw-output '"\(.port) \(.token)"' "$data/ipc.json")
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  echo "{\"token\":\"$token\",\"req\":{\"cmd\":\"state\"}}" >&3
  read -r -t 120 reply <&3
  exec 3>&-
  kill "$running"
  wait "$running" || true

  jq --exit-status '.ok.connected == false' <<<"$reply"
}

# The maker hears of it from ./dev package: the tests build packages without it, and say nothing.
a_missing_loader_is_told_to_the_user() {
  "$assemble" "$programs" "$work/out" 1.0 2>"$work/errors"
  [[ ! -s $work/errors ]]
  [[ $(files_of "$work/out/nimbrale-poste-1.0.zip") == 'LISEZMOI.txt Nimbrale.exe' ]]
  for edition in poste serveur; do
    [[ $(unzip -p "$work/out/nimbrale-$edition-1.0.zip" LISEZMOI.txt) == \
      $'\xEF\xBB\xBF'"Nimbrale 1.0 pour $edition"*$'\r\n'*WebView2Loader.dll* ]]
  done
}

a_given_loader_is_included() {
  "$assemble" "$programs" "$work/out" 1.0 "$loader"
  local server=$work/out/nimbrale-serveur-1.0.zip
  [[ $(files_of "$server") == \
    'LISEZMOI.txt Nimbrale.exe WebView2Loader.dll nimbrale-service.exe serveur.mode' ]]
  [[ $(unzip -p "$server" LISEZMOI.txt) != *WebView2Loader.dll* ]]
  unzip -p "$server" WebView2Loader.dll | cmp - "$loader"
}

what_would_not_start_is_refused() {
  refuses 'is not the x64 WebView2Loader.dll' "$programs" "$programs/nimbrale-service.exe"

  mkdir "$work/programs"
  x86_64-w64-mingw32-g++-posix -x c++ - -o "$work/programs/nimbrale-connecteur.exe" \
    <<<'int main() { throw 0; }'
  refuses 'imports lib.*\.dll' "$work/programs"
}

the_unpacked_service_starts_and_answers
a_missing_loader_is_told_to_the_user
a_given_loader_is_included
what_would_not_start_is_refused
