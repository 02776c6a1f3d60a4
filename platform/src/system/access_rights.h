#pragma once

#include <string>

#include "base/src/result.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

struct PrivilegeError {
  enum class Kind {
    NoToken,  ///< The process cannot reach its own privileges.
    Unknown,  ///< This system has no such privilege.
    Refused,  ///< Most often, the account does not hold it.
  };

  Kind kind = Kind::Refused;
  std::string refusal;  ///< For `Refused`: "Message (0x00000514)", or the code alone.
};

/// Lets the process read every file, whatever its access rights.
Result<void, PrivilegeError> acquire_backup_privilege();

}  // namespace nimbrale::platform
