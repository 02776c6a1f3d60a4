# What every command of ./dev uses: progress, failure and Debian's packages.

step() {
  printf '==> %s\n' "$*" >&2
}

die() {
  printf 'dev: %s\n' "$*" >&2
  exit 1
}

# quietly COMMAND...: runs a tool whose talk is not the project's, such as a package manager, with
# its output in build/setup.log. The log is named if the tool fails.
quietly() {
  local log=$root/build/setup.log
  mkdir -p "${log%/*}"
  printf '\n$ %s\n' "$*" >>"$log"
  "$@" >>"$log" 2>&1 </dev/null || die "a tool failed: see the end of $log"
}

as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

is_installed() {
  [[ $(dpkg-query --show --showformat '${db:Status-Status}' "$1" 2>/dev/null) == installed* ]]
}

# Installs those of the named packages that the machine lacks.
need() {
  local package missing=()
  for package in "$@"; do
    is_installed "$package" || missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0

  step "Installing ${missing[*]}"
  # Asked here, since the tools' output goes to the log.
  ((EUID == 0)) || sudo --validate
  quietly as_root apt-get update
  quietly as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
    install --yes --no-install-recommends "${missing[@]}"
}
