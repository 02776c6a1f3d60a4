/*
 * Asks the shell for the current user's local application data folder and passes a failed lookup
 * on as an error.
 */
#include "platform/src/desktop/user_folders.h"

#include <shlobj.h>

#include "platform/src/desktop/windows/com.h"

namespace nimbrale::platform {

SystemResult<Path> local_data_folder() {
  return Path(TRY(take_com_text([](LPWSTR* to) {
    return SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, to);
  })));
}

}  // namespace nimbrale::platform
