# The tools of tests/browser: those that drive the page, and its formatter.

provide_browser() {
  need "${browser_packages[@]}"
  provide_node_modules
}

provide_node_modules() {
  # Other builds of Node.js than Debian's bring their own npm, and conflict with these packages.
  command -v npm >/dev/null || need "${node_packages[@]}"

  local lock=$root/tests/browser/package-lock.json
  local installed=$root/tests/browser/node_modules/installed-lock.json
  if cmp --silent "$lock" "$installed"; then return; fi
  step "Installing the browser tests' modules"
  quietly browser_npm ci
  cp "$lock" "$installed"
}

browser_npm() {
  env --chdir "$root/tests/browser" npm "$@"
}
