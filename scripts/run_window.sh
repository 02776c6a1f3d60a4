# ./dev run on a display: the user logs in and chooses folders in the desktop program's window.

protect_in_window() {
  local home=$work/desktop
  print_web_addresses
  start_window
  step "In the window, log in and add a folder, such as $1"
  step "Closing the window only hides it. Ctrl+C, or « Quitter » in the tray, ends it all."

  while kill -0 "${demo_processes[-1]}" 2>/dev/null; do
    consent_if_asked
    sleep 0.2
  done
  wait "${demo_processes[-1]}" || die "the program has failed: see $home/data/connecteur.log"
}

# A home of its own keeps the account and the start with the session away from the user's.
start_window() {
  # Where there is no session bus, GLib would start one that outlives the demonstration.
  [[ -v DBUS_SESSION_BUS_ADDRESS || -S ${XDG_RUNTIME_DIR:-}/bus ]] ||
    export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
  start_demo_process env XDG_CONFIG_HOME="$home" XDG_DATA_HOME="$home" XDG_CACHE_HOME="$home" \
    NBRL_DATA_DIR="$home/data" NBRL_SERVER="$server" NBRL_TEST_LOGIN_URL_FILE="$home/login" \
    "$programs/nimbrale-connecteur"
  step "The desktop program runs, and logs to $home/data/connecteur.log"
}

# The machine may have no browser, so the terminal stands in for one.
print_web_addresses() {
  mkdir -p "$home/applications"
  printf '%s\n' '[Desktop Entry]' Type=Application Name=Terminal \
    'Exec=echo "==> A browser would open" %u' >"$home/applications/terminal.desktop"
  printf '%s\n' '[Default Applications]' x-scheme-handler/{http,https}=terminal.desktop \
    >"$home/mimeapps.list"
}

consent_if_asked() {
  [[ -s $home/login ]] || return 0
  local page
  page=$(<"$home/login")
  rm "$home/login"
  consent "$page"
}
