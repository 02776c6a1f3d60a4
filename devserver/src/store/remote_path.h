#pragma once

#include <string>
#include <string_view>

// A remote path is in NFC, with single "/" between its names and none at either end.
namespace nimbrale::devserver {

std::string to_remote_path(std::string_view text);

/// Empty for a lone name.
std::string_view parent_of(std::string_view path);
std::string_view name_of(std::string_view path);
std::string child_of(std::string_view folder, std::string_view name);

}  // namespace nimbrale::devserver
