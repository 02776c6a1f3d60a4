/*
 * Gives `Path` the Linux spelling rules: one separator, a root of at most one slash, and names
 * compared byte for byte, letter case included.
 */
#include "platform/src/system/path_syntax.h"

namespace nimbrale::platform::path_syntax {

constexpr std::string_view kSeparators = "/";

bool is_allowed_in_name(char byte) { return byte != '/' && byte != '\0'; }

std::size_t root_length(std::string_view path) { return path.starts_with('/') ? 1 : 0; }

std::string normal_root(std::string_view root) { return std::string(root); }

bool same_root(std::string_view a, std::string_view b) { return a == b; }

bool same_name(std::string_view a, std::string_view b) { return a == b; }

}  // namespace nimbrale::platform::path_syntax
