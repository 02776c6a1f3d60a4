# Debian has no Windows builds of the third-party libraries, so they are made from its sources, into
# build/windows-libraries: include/, lib/ and licenses/.

provide_windows_libraries() {
  local recipe=$root/cmake/windows_libraries
  local prefix=$root/build/windows-libraries work=$root/build/windows-libraries.work
  # The recipe is copied last, so its copy also says that the work was finished.
  if cmp --silent "$recipe/CMakeLists.txt" "$prefix/recipe"; then return; fi

  step "Building the libraries for Windows, once"
  rm -rf "$prefix" "$work"
  fetch_debian_sources "$work/sources" "${windows_source_packages[@]}"
  # Their compilers' warnings are about code that is not the project's.
  quietly cmake -S "$recipe" -B "$work/objects" -G Ninja --log-level WARNING \
    --toolchain "$root/cmake/mingw.cmake" --install-prefix "$prefix" -D SOURCES="$work/sources" \
    -D CMAKE_C_COMPILER_LAUNCHER=ccache -D CMAKE_CXX_COMPILER_LAUNCHER=ccache
  quietly cmake --build "$work/objects" --parallel "$jobs"
  quietly cmake --install "$work/objects"
  cp "$recipe/CMakeLists.txt" "$prefix/recipe"
  rm -rf "$work"
}

# fetch_debian_sources FOLDER PACKAGE...: unpacks each as FOLDER/PACKAGE-VERSION. The lists of source
# packages are kept in FOLDER too, which leaves the machine's own settings alone.
fetch_debian_sources() {
  local folder=$1 mirror
  shift
  mirror=$(debian_mirror)
  if [[ -z $mirror ]]; then
    quietly as_root apt-get update
    mirror=$(debian_mirror)
  fi
  [[ -n $mirror ]] || die "apt knows no mirror of Debian 12 (bookworm)"

  mkdir -p "$folder/apt/lists/partial"
  echo "deb-src $mirror bookworm main" >"$folder/apt/sources.list"
  local apt=(
    apt-get -o Dir::Etc::sourcelist="$folder/apt/sources.list" -o Dir::Etc::sourceparts=-
    -o Dir::State::lists="$folder/apt/lists" -o Dir::Cache="$folder/apt"
    -o APT::Sandbox::User="$(id -un)"
  )
  # Debian's notices about where each package is maintained are not for the project to act on.
  quietly "${apt[@]}" update
  quietly env --chdir "$folder" "${apt[@]}" source "${@/%//bookworm}"
}

debian_mirror() {
  # shellcheck disable=SC2016  # The placeholder is apt's.
  apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 'Origin: Debian' \
    'Codename: bookworm' 'Component: main' | sed -n 1p
}
