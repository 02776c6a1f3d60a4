#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nimbrale {

/// A file name that Windows accepts and that is none of the `taken` ones: "Photos (2).lnk".
std::string shortcut_name(std::string_view folder_name, const std::vector<std::string>& taken);

bool is_shortcut_name(std::string_view file_name);

}  // namespace nimbrale
