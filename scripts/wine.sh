# ./dev wine, and the Wine that the tests run in: a prefix in build/ and a display of its own.

command_wine() {
  (($# > 0)) || die "which program?"
  with_wine wine "$@"
}

# Runs a command that may start Windows programs. Whatever it leaves running in Wine ends with it.
with_wine() {
  need "${wine_packages[@]}"
  (run_in_wine "$@")
}

# Sets variables and a trap, so it needs a subshell.
run_in_wine() {
  export WINEPREFIX=$root/build/wine WINEDEBUG=${WINEDEBUG:--all} LANG=C.UTF-8 LC_ALL=C.UTF-8
  # Otherwise Wine offers to download .NET and a browser, and writes menus in the user's home.
  export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe='

  mkdir -p "$WINEPREFIX"
  exec {lock}>"$WINEPREFIX.lock"
  if ! flock --nonblock "$lock"; then
    step "Waiting for another user of $WINEPREFIX"
    flock "$lock"
  fi

  trap 'stop_wine; stop_display' EXIT
  start_display
  start_wine
  "$@"
}

# Started beforehand and kept alive, Wine's own background programs cost each test nothing and do not
# inherit its output, on which CTest would wait.
start_wine() {
  [[ -e $WINEPREFIX/system.reg ]] || step "Preparing Wine, once"
  stop_wine
  wineserver --persistent {lock}>&-
  wine wineboot </dev/null >"$WINEPREFIX.log" 2>&1 {lock}>&- ||
    die "Wine does not start: see $WINEPREFIX.log"
}

stop_wine() {
  wineserver --kill || true
  wineserver --wait
}

# Sets DISPLAY to a new virtual screen. Xvfb picks a free number, and tells it once it is ready.
start_display() {
  local announcement number
  exec {announcement}< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    2>"$root/build/xvfb.log")
  display_process=$!
  read -r number <&"$announcement" || die "Xvfb does not start: see $root/build/xvfb.log"
  export DISPLAY=:$number
}

stop_display() {
  kill "$display_process" 2>/dev/null || true
  wait "$display_process" || true
}
