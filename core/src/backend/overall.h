#pragma once

#include <vector>

#include "core/src/api/state.h"

namespace nimbrale {

/// "412 / 1 000 fichiers restaurés", or with the files that were already there told apart:
/// "419 / 1 001 fichiers : 25 restaurés, 394 déjà identiques".
std::string restore_count_text(const Current& restore);

/// The one thing that the user most needs to know, typeset.
Overall build_overall(Kind kind, bool connected, const Live& live,
                      const std::vector<FolderView>& folders);

}  // namespace nimbrale
