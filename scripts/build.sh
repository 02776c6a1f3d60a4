# ./dev build

command_build() {
  if (($# > 0)); then
    build "$@"
  else
    build linux
    build windows
  fi
}

# build PRESET [TARGET...]
build() {
  provide_for_preset "$1"
  compile "$@"
}

provide_for_preset() {
  local for_linux=("${build_packages[@]}" "${linux_packages[@]}" "${desktop_packages[@]}")
  case $1 in
    linux | asan | tsan) need "${for_linux[@]}" ;;
    fuzz) need "${for_linux[@]}" "${fuzz_packages[@]}" ;;
    windows)
      need "${build_packages[@]}" "${windows_packages[@]}"
      provide_windows_libraries
      ;;
    *) die "no preset is named $1" ;;
  esac
}

# compile PRESET [TARGET...], for a caller that has installed what these targets need.
compile() {
  local preset=$1
  shift
  # Always, since Ninja notices neither a changed preset nor a target that is new.
  configure "$preset"
  step "Building $preset: ${*:-all}"
  cmake --build "$root/build/$preset" --parallel "$jobs" --target "${@:-all}"
}

# configure PRESET [CMAKE_OPTION...]
configure() {
  mkdir -p "$root/build/$1"
  cmake -S "$root" --preset "$@" >"$root/build/$1/configure.log"
}
