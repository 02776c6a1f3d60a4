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
  local preset=$1
  shift
  configure "$preset"
  step "Building $preset: ${*:-all}"
  cmake --build "$root/build/$preset" --parallel "$jobs" --target "${@:-all}"
}

configure() {
  local preset=$1 folder=$root/build/$1
  case $preset in
    linux | asan | tsan) need "${build_packages[@]}" "${linux_packages[@]}" ;;
    fuzz) need "${build_packages[@]}" "${linux_packages[@]}" "${fuzz_packages[@]}" ;;
    windows)
      need "${build_packages[@]}" "${windows_packages[@]}"
      provide_windows_libraries
      ;;
    *) die "no preset is named $preset" ;;
  esac

  # Always, since Ninja notices neither a changed preset nor a target that is new.
  mkdir -p "$folder"
  cmake -S "$root" --preset "$preset" >"$folder/configure.log"
}
