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
  # Otherwise Wine offers to download .NET and a browser, writes menus in the user's home, opens
  # login pages in the user's browser, and keeps a crashed program waiting on the debugger's dialog.
  export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe,winebrowser.exe,winedbg.exe='

  mkdir -p "$WINEPREFIX"
  exec 9>"$WINEPREFIX.lock"
  if ! flock --nonblock 9; then
    step "Waiting for another user of $WINEPREFIX"
    flock 9
  fi

  : >"$WINEPREFIX.log"
  trap 'name_wine_log $?; stop_wine; stop_display' EXIT
  # No child inherits the lock: one that outlived a killed run would hold it for good.
  {
    start_display
    start_wine
    "$@"
  } 9>&-
}

# Started beforehand and kept alive, Wine's own background programs cost each test nothing and do
# not inherit its output, on which CTest would wait. What they say of their own state goes to a log.
start_wine() {
  [[ -e $WINEPREFIX/system.reg ]] || step "Preparing Wine, once"
  stop_wine
  wineserver --persistent >>"$WINEPREFIX.log" 2>&1
  wine wineboot </dev/null >>"$WINEPREFIX.log" 2>&1 ||
    die "Wine does not start: see $WINEPREFIX.log"
}

stop_wine() {
  { wineserver --kill || true; } >>"$WINEPREFIX.log" 2>&1
  wineserver --wait
}

# A failure may be Wine's rather than the program's.
name_wine_log() {
  (($1 == 0)) || [[ ! -s $WINEPREFIX.log ]] || step "Wine's own messages are in $WINEPREFIX.log"
}

# Sets DISPLAY to a new virtual screen. Xvfb picks a free number, and tells it once it is ready.
start_display() {
  local number log=$root/build/xvfb.log
  coproc { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>"$log"; }
  display_process=$!
  read -r number <&"${COPROC[0]}" || die "Xvfb does not start: see $log"
  export DISPLAY=:$number
}

stop_display() {
  { kill "$display_process" && wait "$display_process"; } 2>/dev/null || true
}
