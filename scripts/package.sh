# ./dev package

# The arguments are CMake's. It remembers a setting until another value is given.
command_package() {
  provide_for_preset windows
  configure windows "$@"
  compile windows packages
  step "The packages are in build/windows/packages"
  cat "$root/build/windows/packages/SHA256SUMS"
}
