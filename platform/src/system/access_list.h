#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

// Who may change a file or a folder, as the system records it. Deciding whether that is safe is the
// caller's business.
namespace nimbrale::platform {

/// What a grant allows beyond reading, as a set of these bits.
enum AccessRight : std::uint32_t {
  kWriteContent = 1U << 0,    ///< A file's bytes; in a folder, adding a file.
  kAppendContent = 1U << 1,   ///< Bytes at a file's end; in a folder, adding a sub-folder.
  kDeleteChildren = 1U << 2,  ///< In a folder: deleting or renaming anything it holds.
  kDelete = 1U << 3,          ///< Deleting or renaming the file or folder itself.
  kChangeRights = 1U << 4,
  kChangeOwner = 1U << 5,
};

struct Account {
  std::string id;    ///< "S-1-5-32-545" on Windows.
  std::string name;  ///< "BUILTIN\Users", or the identifier when the system has no name for it.
};

struct AccessGrant {
  Account who;
  std::uint32_t rights = 0;
};

struct AccessList {
  /// May change the rights, whatever the grants say.
  Account owner;

  /// Only those that apply to the object itself. None when it has no list at all, which lets
  /// everybody do everything.
  std::optional<std::vector<AccessGrant>> grants;
};

/// Refusals are left out: a grant that a refusal cancels still counts.
SystemResult<AccessList> read_access_list(const Path& path);

}  // namespace nimbrale::platform
