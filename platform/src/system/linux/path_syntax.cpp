#include "platform/src/system/path_syntax.h"

namespace nimbrale::platform::path_syntax {

constexpr std::string_view kSeparators = "/";

bool is_allowed_in_name(char byte) { return byte != '/' && byte != '\0'; }

std::size_t root_length(std::string_view path) { return path.starts_with('/') ? 1 : 0; }

std::string normal_root(std::string_view root) { return std::string(root); }

}  // namespace nimbrale::platform::path_syntax
