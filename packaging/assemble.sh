#!/usr/bin/env bash
# assemble.sh PROGRAMS OUTPUT VERSION [LOADER]
#
# Makes the workstation's and the server's ZIP file, and their sums, from the programs in the folder
# PROGRAMS. OUTPUT is replaced. LOADER is Microsoft's WebView2Loader.dll.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
programs=$1 output=$2 version=$3 loader=${4:-}
# shellcheck source=/dev/null
source "$here/../scripts/common.sh"

# What every Windows 10 and Windows Server 2016 has. Any other import would keep a program from
# starting on a user's machine.
system_libraries=(
  advapi32 bcrypt crypt32 gdi32 kernel32 msvcrt mswsock ntdll ole32 shell32 shlwapi user32 winhttp ws2_32
)

# add_program PROGRAM COPY
add_program() {
  local imports library
  x86_64-w64-mingw32-strip -o "$2" "$programs/$1"
  imports=$(x86_64-w64-mingw32-objdump --private-headers "$2" | sed -n 's/^\tDLL Name: //p')
  for library in ${imports,,}; do
    [[ " ${system_libraries[*]} " == *" ${library%.dll} "* ]] ||
      die "$1 imports $library, which is not known to be part of Windows"
  done
}

# Notepad takes a file without a byte order mark for Windows-1252, and used to need CR LF.
for_notepad() {
  printf '\xEF\xBB\xBF'
  sed 's/\r\?$/\r/'
}

# Debian's files for Boost and GCC also describe a mass of code that is not linked: only the licence
# of what is linked is taken from them.
add_licences() {
  local folder=$1 libraries=$here/../build/windows-libraries/licenses notice
  mkdir "$folder"
  for notice in "$libraries"/*.txt; do
    [[ $notice == */boost.txt ]] || for_notepad <"$notice" >"$folder/${notice##*/}"
  done
  excerpt "$libraries/boost.txt" '^ Boost Software License - Version' '^$' |
    sed 's/^ \.\?//' | for_notepad >"$folder/boost.txt"
  for_notepad </usr/share/doc/mingw-w64-common/copyright >"$folder/mingw-w64-winpthreads.txt"
  {
    echo $'libgcc and libstdc++, Copyright (C) Free Software Foundation, Inc.\n'
    excerpt /usr/share/doc/gcc-mingw-w64-base/copyright \
      '^GCC RUNTIME LIBRARY EXCEPTION' '^requirements of the license of GCC'
    cat /usr/share/common-licenses/GPL-3
  } | for_notepad >"$folder/gcc-runtime.txt"
}

# excerpt FILE FIRST_LINE LAST_LINE
excerpt() {
  sed -n "/$2/,/$3/p" "$1" | grep '' || die "$1 no longer has a line that matches $2"
}

# The loader is signed, so it is copied as it is.
add_loader() {
  local folder=$1 headers notice
  headers=$(x86_64-w64-mingw32-objdump --private-headers "$loader")
  [[ $headers == *pei-x86-64* && $headers == *CreateCoreWebView2EnvironmentWithOptions* ]] ||
    die "$loader is not the x64 WebView2Loader.dll"
  cp "$loader" "$folder/WebView2Loader.dll"

  # Beside it, or at the root of the unpacked SDK.
  for notice in "$(dirname "$loader")"/{,../../../}LICENSE.txt; do
    [[ -f $notice ]] || continue
    cp "$notice" "$folder/licences/webview2.txt"
    return
  done
  echo "warning: put the SDK's LICENSE.txt beside $loader for the packages to hold it." >&2
}

# archive FOLDER EDITION
archive() {
  local edits=(-e "s/@VERSION@/$version/")
  [[ -n $loader ]] || edits+=(-e "/@WITHOUT_LOADER@/r $here/texts/without_loader.txt")
  sed "${edits[@]}" -e '/@WITHOUT_LOADER@/d' "$here/texts/$2.txt" | for_notepad >"$1/LISEZMOI.txt"
  (cd "$1" && zip --quiet --recurse-paths -X "../nimbrale-$2-$version.zip" .)
}

# A failure must not leave the packages of an earlier run to be taken for new ones.
rm -rf "$output"
work=$(mktemp --directory)
trap 'rm -rf "$work"' EXIT
content=$work/content
mkdir "$content"

add_program nimbrale-connecteur.exe "$content/Nimbrale.exe"
add_licences "$content/licences"
[[ -z $loader ]] || add_loader "$content"
archive "$content" poste

add_program nimbrale-service.exe "$content/nimbrale-service.exe"
touch "$content/serveur.mode"
archive "$content" serveur

mkdir -p "$output"
mv "$work"/*.zip "$output"
cd "$output"
sha256sum -- *.zip >SHA256SUMS
