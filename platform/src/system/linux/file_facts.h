#pragma once

#include <sys/stat.h>

#include "platform/src/system/error.h"
#include "platform/src/system/file_system.h"

// What Linux says of an item, be it by name, through a descriptor or in a listing.
namespace nimbrale::platform {

FileInfo info_of(const struct stat& status);

/// `flags` as for `fstatat`.
SystemResult<FileInfo> info_at(int directory, const char* name, int flags);

/// Gives each child from the descriptor's position on, links not followed.
SystemResult<void> list_descriptor(int directory, const ChildVisitor& visit);

}  // namespace nimbrale::platform
