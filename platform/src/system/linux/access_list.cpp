#include "platform/src/system/access_list.h"

#include <cerrno>

namespace nimbrale::platform {

// Only the Windows service needs them.
SystemResult<AccessList> read_access_list(const Path& /*path*/) {
  return fail(SystemError::from_code(ENOSYS));
}

}  // namespace nimbrale::platform
