#include "platform/testing/unreadable.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <array>
#include <stdexcept>

#include "platform/src/system/linux/call.h"

namespace nimbrale::platform::test {
namespace {

// Root reads anything. Capabilities belong to threads, so they go before main() can start one;
// the bounding set keeps child processes from getting them back.
[[gnu::constructor]] void submit_to_file_modes() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> sets{};
  if (syscall(SYS_capget, &header, sets.data()) != 0) return;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    sets[0].effective &= ~CAP_TO_MASK(capability);
    sets[0].inheritable &= ~CAP_TO_MASK(capability);
    prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
  }
  syscall(SYS_capset, &header, sets.data());
}

}  // namespace

const SystemError::Kind Unreadable::kKind = SystemError::Kind::PermissionDenied;

struct Unreadable::Native {
  Descriptor item;  ///< Still reaches the item after a test has moved it.
  struct stat former {};
};

Unreadable::Unreadable(const Path& path) : native_(std::make_unique<Native>()) {
  native_->item = open_descriptor(path, O_RDONLY).value_or(Descriptor());
  const int item = native_->item.get();
  if (fstat(item, &native_->former) != 0 || fchmod(item, 0) != 0 ||
      open_descriptor(path, O_RDONLY)) {
    throw std::runtime_error("cannot make unreadable: " + path.display());
  }
}

Unreadable::~Unreadable() { fchmod(native_->item.get(), native_->former.st_mode); }

}  // namespace nimbrale::platform::test
