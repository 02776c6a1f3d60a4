#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/src/system/error.h"
#include "platform/src/system/file_system.h"

// What Linux says of an item, be it by name, through a descriptor or in a listing.
namespace nimbrale::platform {

FileInfo info_of(const struct stat& status);

/// `flags` as for `fstatat`.
SystemResult<FileInfo> info_at(int directory, const char* name, int flags);

struct CloseDirectory {
  void operator()(DIR* stream) const { closedir(stream); }
};
using DirectoryStream = std::unique_ptr<DIR, CloseDirectory>;

/// Gives each child that the stream has yet to give, links not followed.
SystemResult<void> list_stream(DIR* stream, const ChildVisitor& visit);

}  // namespace nimbrale::platform
