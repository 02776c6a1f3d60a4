/*
 * Loads WebView2Loader.dll from the program's own folder and has it create the browser
 * environment. Failure can show up in three places: while loading the library, in the status
 * returned at once, or later in the handler's status. The first gets the kind `LoaderMissing`; the
 * other two share `web_environment_error`, so they are classified alike.
 */
#include "platform/src/desktop/windows/web_view_loader.h"

#include "platform/src/system/environment.h"

namespace nimbrale::platform {
namespace {

// By its full path, so that no other folder can supply it. It stays loaded: the runtime's objects
// may call into it until the process ends.
SystemResult<webview2::CreateEnvironment> load_loader() {
  const Path folder = TRY(executable_path()).parent().value_or(Path());
  const std::wstring file = shell_path(folder / "WebView2Loader.dll");
  // These flags also limit where the library's own dependencies are looked up: its folder and
  // System32.
  const HMODULE library = LoadLibraryExW(
      file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return fail(SystemError::last());
  const FARPROC entry = GetProcAddress(library, "CreateCoreWebView2EnvironmentWithOptions");
  if (entry == nullptr) return fail(SystemError::last());
  // The step through `void (*)()` keeps compilers from warning about a cast between unlike
  // function types.
  return reinterpret_cast<webview2::CreateEnvironment>(reinterpret_cast<void (*)()>(entry));
}

}  // namespace

WindowResult<void> create_web_environment(const Path& data_folder,
                                          webview2::EnvironmentCompleted* handler) {
  const auto create = load_loader();
  if (!create) {
    return fail(WindowError{.kind = WindowError::Kind::LoaderMissing, .cause = create.error()});
  }
  // The first null selects the installed runtime rather than a fixed folder, and the second the
  // default options.
  const HRESULT status = (*create)(nullptr, shell_path(data_folder).c_str(), nullptr, handler);
  if (FAILED(status)) return fail(web_environment_error(status));
  return {};
}

WindowError web_environment_error(HRESULT status) {
  // Either code means that no runtime was found, which the user can remedy by installing it; other
  // codes stay `Other`.
  const bool missing = status == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
                       status == HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED);
  return {.kind = missing ? WindowError::Kind::RuntimeMissing : WindowError::Kind::Other,
          .cause = com_error(status)};
}

}  // namespace nimbrale::platform
