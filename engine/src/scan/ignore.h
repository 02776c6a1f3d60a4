#pragma once

#include <string_view>

namespace nimbrale {

/// Whether the name is that of a system or temporary item, which is never backed up.
bool is_ignored(std::string_view name, bool is_dir);

}  // namespace nimbrale
