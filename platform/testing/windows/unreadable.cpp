/*
 * Makes a path unreadable by holding it open, shared with nobody, for as long as the object lives;
 * other attempts to read it then fail as in use.
 */
#include "platform/testing/unreadable.h"

#include <stdexcept>

#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/handle.h"

namespace nimbrale::platform::test {

const SystemError::Kind Unreadable::kKind = SystemError::Kind::InUse;

struct Unreadable::Native {
  Handle unshared;
};

Unreadable::Unreadable(const Path& path) : native_(std::make_unique<Native>()) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder as well as a file.
  native_->unshared = Handle(CreateFileW(extended_path(path).c_str(), GENERIC_READ, 0, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!native_->unshared) throw std::runtime_error("cannot make unreadable: " + path.display());
}

Unreadable::~Unreadable() = default;

}  // namespace nimbrale::platform::test
