#pragma once

#include <cstddef>
#include <string_view>

namespace nimbrale {

/// The longest name that the server takes, in bytes of UTF-8.
inline constexpr std::size_t kLongestServerName = 250;

/// Whether the server refuses this name for a file or a folder whatever is around it, or takes it
/// for something that is not there. `name` is one segment, in NFC.
bool server_refuses_name(std::string_view name);

/// Whether some segment of `rel` is such a name: nothing can be stored there on the server.
bool server_refuses_path(std::string_view rel);

}  // namespace nimbrale
