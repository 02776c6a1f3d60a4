#pragma once

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

// The owner of a folder can always give itself back the rights that its access list withholds, so
// a folder that keeps other users out must first belong to the system.
namespace nimbrale::platform {

enum class FolderOwner {
  System,  ///< The system account or the administrators; on Linux, root or this process's user.
  SomeoneElse,
};

SystemResult<FolderOwner> folder_owner(const Path& folder);

/// Gives the folder itself, not what it holds, to the administrators, with the privileges that
/// the process may enable for that (on Linux: to this process's user, which only root may do).
SystemResult<void> take_folder_ownership(const Path& folder);

}  // namespace nimbrale::platform
