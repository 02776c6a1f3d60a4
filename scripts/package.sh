# ./dev package

# The arguments are CMake's. It remembers a setting until another value is given.
command_package() {
  provide_for_preset windows
  configure windows "$@"
  compile windows packages
  step "The packages are in build/windows/packages"
  cat "$root/build/windows/packages/SHA256SUMS"
  # The tests build the packages too, without the loader, and need no warning.
  unzip -Z1 "$root"/build/windows/packages/nimbrale-poste-*.zip | grep --quiet --line-regexp \
    WebView2Loader.dll || warn_of_missing_loader
}

warn_of_missing_loader() {
  cat >&2 <<'END'

warning: the packages lack WebView2Loader.dll, without which Nimbrale.exe does not start.
It must be added beside Nimbrale.exe; LISEZMOI.txt tells the user so. Microsoft publishes it in the
WebView2 SDK (the NuGet package Microsoft.Web.WebView2, folder build/native/x64): see
https://developer.microsoft.com/microsoft-edge/webview2/. To include it:

    ./dev package -D NIMBRALE_WEBVIEW2_LOADER=SDK/build/native/x64/WebView2Loader.dll

END
}

