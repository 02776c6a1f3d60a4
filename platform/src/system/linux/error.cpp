#include "platform/src/system/error.h"

#include <cerrno>
#include <system_error>

namespace nimbrale::platform {
namespace {

SystemError::Kind kind_of(int code) {
  using Kind = SystemError::Kind;
  switch (code) {
    case ENOENT:
    case ENOTDIR:  // Windows, too, finds no path below a file.
      return Kind::NotFound;
    case EACCES:
    case EPERM:
      return Kind::PermissionDenied;
    case EEXIST:
      return Kind::AlreadyExists;
    case EWOULDBLOCK:  // From a lock that is taken.
    case ETXTBSY:
      return Kind::InUse;
    case ENAMETOOLONG:
      return Kind::NameTooLong;
    default:
      return Kind::Other;
  }
}

}  // namespace

SystemError SystemError::from_code(int code) {
  return {kind_of(code), code, std::generic_category().message(code)};
}

SystemError SystemError::last() { return from_code(errno); }

}  // namespace nimbrale::platform
