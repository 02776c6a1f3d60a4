# ./dev run: a folder is protected on the development server, on this machine. With a display the
# desktop program does it (run_window.sh); without one, the service.

command_run() {
  if [[ ${1:-} == --confirm ]]; then
    confirm_deletions "${@:2}"
    return
  fi
  (($# <= 1)) || die "run takes one folder at most"
  [[ -d ${1:-.} ]] || die "$1 is not a folder"
  local demo=("$root/build/linux/bin" "$root/build/run" "${1:-}")

  need "${build_packages[@]}" "${linux_packages[@]}" "${run_packages[@]}"
  if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
    build linux nimbrale-connecteur nimbrale-devserver
    demonstrate protect_in_window "${demo[@]}"
  else
    compile linux nimbrale-service nimbrale-devserver
    demonstrate protect_with_service "${demo[@]}"
  fi
}

# demonstrate HOW PROGRAMS WORK [FOLDER]: starts the server, then runs the function HOW until the
# shell is interrupted. WORK takes all that is written.
demonstrate() {
  local how=$1 programs=$2 work=$3 folder=${4:-$3/Exemple} server
  folder=$(realpath --canonicalize-missing -- "$folder")

  claim_work_folder "$folder"
  [[ -d $folder ]] || make_sample "$folder"
  demo_processes=()
  trap stop_demo_processes EXIT
  trap 'exit 130' INT
  start_devserver
  "$how" "$folder"
}

protect_with_service() {
  start_service
  log_in
  protect "$1"
  follow_state
}

# The server forgets its accounts and files when it ends, so the programs must forget them too.
claim_work_folder() {
  local folder=$1 data
  for data in "$(realpath --canonicalize-missing "$work")"/{cloud,service,desktop}; do
    # It would be erased below, or grow for ever with the copies of its copies.
    if [[ $data/ == "${folder%/}"/* || $folder/ == "$data"/* ]]; then
      die "$folder overlaps $data: choose another folder"
    fi
  done
  mkdir -p "$work"
  exec 8>"$work/lock"
  flock --nonblock 8 || die "another ./dev run is using $work"
  rm -rf "$work"/{cloud,service,desktop,address}
}

make_sample() {
  mkdir -p "$1/Clients/Durand" "$1/Comptabilité"
  echo "Modifiez, ajoutez ou supprimez des fichiers ici : la copie suit." >"$1/Lisez-moi.txt"
  echo "Devis n° 42 : 1 200 € HT" >"$1/Clients/Durand/devis.txt"
  printf 'mois;recettes\njanvier;8400\nfévrier;9150\n' >"$1/Comptabilité/recettes.csv"
}

# ---- The processes ----

# Runs a program that must last as long as the demonstration, and no longer.
start_demo_process() {
  "$@" 8>&- &
  demo_processes+=($!)
}

stop_demo_processes() {
  # A second Ctrl+C must not cut this short.
  trap '' INT
  kill "${demo_processes[@]}" 2>/dev/null || true
  wait
}

# Waits a moment. Ends the demonstration if one of its programs has ended.
pause() {
  local process
  sleep 0.2
  for process in "${demo_processes[@]}"; do
    kill -0 "$process" 2>/dev/null || die "a program has ended: see its log in $work"
  done
}

start_devserver() {
  start_demo_process "$programs/nimbrale-devserver" --data "$work/cloud" >"$work/address"
  until read -r server <"$work/address"; do pause; done
  step "The development server listens at $server"
}

start_service() {
  NBRL_DATA_DIR=$work/service NBRL_SERVER=$server start_demo_process "$programs/nimbrale-service" run
  until [[ -s $work/service/ipc.json ]]; do pause; done
  step "The service runs, and logs to $work/service/service.log"
}

# What the user would do on the login page, in a browser.
consent() {
  step "Logging in: consenting at $1"
  curl --fail --silent --show-error --noproxy '*' --request POST --output /dev/null "$1"
}

# ---- The local channel ----

# ask REQUEST FILTER: sends one request, and prints what the jq filter makes of the answer.
ask() {
  local endpoint=$work/service/ipc.json
  {
    jq --compact-output --argjson req "$1" '{token, req: $req}' "$endpoint" >&3
    jq --raw-output 'if has("err") then "dev: \(.err)\n" | halt_error(1) else .ok end | '"$2" <&3
  } 3<>"/dev/tcp/127.0.0.1/$(jq .port "$endpoint")"
}

ask_state() {
  ask '{"cmd": "state"}' "$1"
}

log_in() {
  local page
  page=$(ask '{"cmd": "login_start"}' .)
  consent "$page"
  until [[ $(ask_state '.login_url == null') == true ]]; do pause; done
  [[ $(ask_state .connected) == true ]] || die "$(ask_state .login_error)"
}

protect() {
  ask "$(jq --null-input --arg path "$1" '{cmd: "add_folder", path: $path}')" empty
  step "Protecting $1"
  step "The copies are in « $(ask_state '.folders[0].remote_path') » on the server," \
    "which keeps their contents in $work/cloud"
  step "Change files in the folder and watch. Ctrl+C ends it all."
}

# Prints the state when it changes, and how to answer a question that the service holds.
follow_state() {
  local shown='' asked='' answer line held
  while true; do
    # One request, so that the question comes under the line that states it.
    answer=$(ask_state '.overall.title + " — " + .overall.detail +
      " (fichiers : \([.folders[].files] | add // 0), octets : \([.folders[].bytes] | add // 0))",
      ('"$held_folder"' | "\(.pending_deletions) \(.held_revision)") // ""')
    line=${answer%%$'\n'*} held=${answer:${#line}+1}
    [[ $line == "$shown" ]] || printf '%(%T)T  %s\n' -1 "$line"
    [[ -z $held || $held == "$asked" ]] || tell_how_to_confirm "$held"
    shown=$line asked=$held
    pause
  done
}

# ---- Deletions held for the user ----

# The folder whose deletions the service holds back until the user confirms them.
held_folder='first(.folders[] | select(.state == "confirm_deletions"))'

# tell_how_to_confirm "COUNT REVISION"
tell_how_to_confirm() {
  step "${1% *} deletions wait for a confirmation, as the window's button would give. To give it:"
  printf '\n    ./dev run --confirm %s\n\n' "$1" >&2
  step "Otherwise, put the files back: the question stands until none is missing."
}

# confirm_deletions COUNT REVISION, from another terminal: agrees to the list of deletions that
# ./dev run showed, and to no other.
confirm_deletions() {
  (($# == 2)) || die "--confirm takes the count and the revision that ./dev run showed"
  local work=$root/build/run held id
  if [[ ! -s $work/service/ipc.json ]] || flock --nonblock "$work/lock" true; then
    die "no ./dev run is running its service"
  fi
  read -r id held < <(
    ask_state "$held_folder"' | "\(.id) \(.pending_deletions) \(.held_revision)"'
  ) || true
  [[ -n $id ]] || die "no deletions wait for a confirmation"
  [[ $held == "$1 $2" ]] || die "the list has changed since: ./dev run --confirm $held"

  # The service too deletes nothing if it holds another list by the time this arrives.
  ask "$(jq --null-input --argjson id "$id" --argjson count "$1" --argjson revision "$2" \
    '{cmd: "confirm_deletions", id: $id, count: $count, revision: $revision}')" empty
  step "Confirmed: ./dev run shows what follows"
}
