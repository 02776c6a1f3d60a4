#pragma once

#include "platform/src/system/path.h"

namespace nimbrale::platform::test {

/// Lets every account change the file or folder, and add files to the folder. Throws when the
/// system refuses.
void open_to_everybody(const Path& path);

}  // namespace nimbrale::platform::test
