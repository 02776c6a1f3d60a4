#include "platform/src/system/held_item.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/src/system/linux/call.h"

namespace nimbrale::platform {
namespace {

// A descriptor of the item itself: with O_PATH, a link is opened and not followed.
class HeldDescriptor final : public HeldItem {
 public:
  HeldDescriptor(Descriptor descriptor, Path path)
      : descriptor_(std::move(descriptor)), path_(std::move(path)) {}

  SystemResult<HeldFacts> facts() override {
    struct stat facts {};
    TRY(check(fstat(descriptor_.get(), &facts)));
    HeldFacts found;
    if (S_ISLNK(facts.st_mode)) {
      found.type = FileType::Link;
    } else if (S_ISDIR(facts.st_mode)) {
      found.type = FileType::Directory;
    } else {
      found.type = FileType::File;
    }
    found.owner_id = "uid " + std::to_string(facts.st_uid);
    found.owned_by_system = facts.st_uid == 0 || facts.st_uid == geteuid();
    return found;
  }

  // A descriptor opened with O_PATH takes no fchmod; its entry in /proc names the same item.
  SystemResult<void> keep_to_system() override {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor_.get());
    return check(chmod(self.c_str(), S_IRWXU));
  }

  // By path: Linux renames nothing through a descriptor, and this build is for development.
  SystemResult<void> rename_to(const Path& destination) override {
    TRY(check(renameat2(AT_FDCWD, c_path(path_), AT_FDCWD, c_path(destination), RENAME_NOREPLACE)));
    path_ = destination;
    return {};
  }

 private:
  Descriptor descriptor_;
  Path path_;
};

}  // namespace

SystemResult<std::unique_ptr<HeldItem>> hold_item(const Path& path) {
  Descriptor opened(open(c_path(path), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!opened) return fail(SystemError::last());
  return std::make_unique<HeldDescriptor>(std::move(opened), path);
}

SystemResult<HeldFacts> read_facts(const Path& path) {
  const auto held = TRY(hold_item(path));
  return held->facts();
}

SystemResult<void> create_system_folder(const Path& path) {
  return check(mkdir(c_path(path), S_IRWXU));
}

}  // namespace nimbrale::platform
