/*
 * Tells whether root or the process's effective user owns a folder, and can make that user its
 * owner. Both calls follow links.
 */
#include "platform/src/system/folder_owner.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/src/system/linux/call.h"

namespace nimbrale::platform {

SystemResult<FolderOwner> folder_owner(const Path& folder) {
  struct stat facts {};
  TRY(check(stat(c_path(folder), &facts)));
  const bool ours = facts.st_uid == 0 || facts.st_uid == geteuid();
  return ours ? FolderOwner::System : FolderOwner::SomeoneElse;
}

SystemResult<void> take_folder_ownership(const Path& folder) {
  // A group of -1 leaves the folder's group unchanged.
  return check(chown(c_path(folder), geteuid(), static_cast<gid_t>(-1)));
}

}  // namespace nimbrale::platform
