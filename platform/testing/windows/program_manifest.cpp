/*
 * Maps the program as data, without running it, and copies out its manifest resource. A program
 * that cannot be loaded gives the same empty result as one that has no such resource.
 */
#include "platform/testing/windows/program_manifest.h"

#include <windows.h>

#include "platform/src/system/windows/extended_path.h"

namespace nimbrale::platform::test {

std::optional<std::string> program_manifest(const Path& program) {
  HMODULE module = LoadLibraryExW(extended_path(program).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return std::nullopt;
  std::optional<std::string> text;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    if (HGLOBAL loaded = LoadResource(module, found)) {
      // The bytes belong to the mapped module, so they are copied before FreeLibrary, and by size,
      // since nothing terminates them.
      text.emplace(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    }
  }
  FreeLibrary(module);
  return text;
}

}  // namespace nimbrale::platform::test
