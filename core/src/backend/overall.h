#pragma once

#include <vector>

#include "core/src/api/state.h"

namespace nimbrale {

/// The one thing that the user most needs to know.
Overall build_overall(Kind kind, bool connected, const Live& live,
                      const std::vector<FolderView>& folders);

}  // namespace nimbrale
