#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/src/system/path.h"

// What the disk of this system allows, for tests that are written once for all systems.
namespace nimbrale::platform::test {

/// Whether "a" and "A" are two items.
extern const bool kCaseSensitiveNames;

/// In ASCII characters.
inline constexpr std::size_t kLongestName = 255;

/// A symbolic link. False where the system, or this account, cannot make one.
[[nodiscard]] bool make_link(const Path& link, const Path& target);

/// For the few things that Wine does not do as Windows does.
bool runs_under_wine();

/// A name in the encoding of `Path` that is not valid Unicode. Wine cannot create such a file.
std::string non_unicode_name();

/// A file whose writes fail as on a full disk, if the system has one.
std::optional<Path> full_disk_file();

}  // namespace nimbrale::platform::test
