/*
 * Describes the disk to tests as Linux has it.
 */
#include "platform/testing/disk.h"

#include "platform/src/system/linux/call.h"

namespace nimbrale::platform::test {

const bool kCaseSensitiveNames = true;

bool make_link(const Path& link, const Path& target) {
  return symlink(c_path(target), c_path(link)) == 0;
}

bool runs_under_wine() { return false; }

// In UTF-8, E9 opens a sequence of three bytes, which a dot cannot continue.
std::string non_unicode_name() { return "caf\xE9.txt"; }

std::optional<Path> full_disk_file() { return Path("/dev/full"); }

}  // namespace nimbrale::platform::test
