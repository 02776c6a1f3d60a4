#include "platform/src/system/access_rights.h"

#include <sys/stat.h>

#include "platform/src/system/linux/call.h"

namespace nimbrale::platform {

TextResult<void> close_to_other_users(const Path& folder) {
  return check(chmod(c_path(folder), S_IRWXU)).map_error(&SystemError::text);
}

Result<void, PrivilegeError> acquire_backup_privilege() {
  return fail(PrivilegeError{PrivilegeError::Kind::Unknown});
}

}  // namespace nimbrale::platform
