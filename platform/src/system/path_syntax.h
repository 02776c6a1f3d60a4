#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// All that `Path` needs to know about how this system spells paths.
namespace nimbrale::platform::path_syntax {

/// The first is the one to write.
extern const std::string_view kSeparators;

bool is_allowed_in_name(char byte);

/// The length of what comes before the first name; 0 for a relative path.
std::size_t root_length(std::string_view path);

/// One spelling for all the ways to write a root's separators.
std::string normal_root(std::string_view root);

/// Whether the system takes the two roots, or the two names, for the same.
bool same_root(std::string_view a, std::string_view b);
bool same_name(std::string_view a, std::string_view b);

}  // namespace nimbrale::platform::path_syntax
