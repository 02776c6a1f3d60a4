#pragma once

#include <string>
#include <string_view>

#include "platform/src/system/error.h"
#include "platform/src/system/path.h"

// Keeping a secret from the other users of the computer. Windows lends its data protection and its
// credential store; on Linux both rest on a key file below XDG_DATA_HOME, or else HOME.
namespace nimbrale::platform {

/// Bytes that only the same user, on the same computer, can unseal, and only if they are intact.
SystemResult<std::string> seal(std::string_view secret);
SystemResult<std::string> unseal(std::string_view sealed);

/// Names one text in the user's credential store.
struct CredentialName {
  std::string_view service;
  std::string_view user;
};

/// `NotFound` when there is none.
SystemResult<std::string> read_credential(const CredentialName& name);

/// Creates or replaces. Windows takes at most 1280 UTF-16 code units.
SystemResult<void> write_credential(const CredentialName& name, std::string_view secret);
SystemResult<void> delete_credential(const CredentialName& name);

/// As `write_file`, for this user, the system and its administrators only, whatever the folder or a
/// former file of that name allowed.
SystemResult<void> write_private_file(const Path& path, std::string_view bytes);

/// As `write_private_file`, but readers see the former file or the new one, never a part. The new
/// file is written under a fresh name and moved over the former one, which nothing writes into.
/// Windows refuses to replace a file that another program holds open: `PermissionDenied` or
/// `InUse`.
SystemResult<void> replace_private_file(const Path& path, std::string_view bytes);

}  // namespace nimbrale::platform
