#pragma once

#include <memory>
#include <string>

#include "platform/src/system/error.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/path.h"

// A folder that the system account keeps for itself and the administrators. Between a check on a
// path and a change made through the same path, whoever made the folder could put another one, or
// a link, in its place: so the item is opened once, without following a link, and every check and
// change goes through that handle.
namespace nimbrale::platform {

struct HeldFacts {
  FileType type = FileType::Directory;  ///< What is at the path itself: a link is not followed.
  std::string owner_id;                 ///< "S-1-5-32-544"; on Linux, "uid 1000".
  bool owned_by_system = false;  ///< The system account or the administrators; on Linux, root or
                                 ///< this process's user.
};

/// What was at a path when it was opened, even once renamed. While it is held, nobody else can
/// rename or delete it (on Linux, nothing keeps them from it).
class HeldItem {
 public:
  virtual ~HeldItem() = default;
  virtual SystemResult<HeldFacts> facts() = 0;
  /// Replaces its access list by one for the system and the administrators, inherited by what it
  /// holds and protected from that of the folder above (on Linux: only its owner may enter). What
  /// it holds already is left as it is.
  virtual SystemResult<void> keep_to_system() = 0;
  /// To another name on the same volume; an item already there is never replaced.
  virtual SystemResult<void> rename_to(const Path& destination) = 0;
};

/// With the privileges that let the process reach an item whose access list grants it nothing.
SystemResult<std::unique_ptr<HeldItem>> hold_item(const Path& path);

/// The same facts, read without holding the item, and so without standing in the way of a program
/// that has it open.
SystemResult<HeldFacts> read_facts(const Path& path);

/// Creates the folder with the access list that `keep_to_system` gives, in the same call, so that
/// it never holds for a moment the rights of the folder above. Fails with `AlreadyExists` when
/// anything is at the path, a link included.
SystemResult<void> create_system_folder(const Path& path);

}  // namespace nimbrale::platform
