#include "platform/src/system/access_rights.h"

namespace nimbrale::platform {

Result<void, PrivilegeError> acquire_backup_privilege() {
  return fail(PrivilegeError{PrivilegeError::Kind::Unknown});
}

}  // namespace nimbrale::platform
