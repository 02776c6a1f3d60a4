#pragma once

#include <optional>
#include <string>

#include "platform/src/system/path.h"

namespace nimbrale::platform::test {

/// The manifest that a program carries for the system to read when it starts; none without one.
std::optional<std::string> program_manifest(const Path& program);

}  // namespace nimbrale::platform::test
