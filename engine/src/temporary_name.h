#pragma once

#include <string>
#include <string_view>

// The names under which a download is written before it takes its own. A fresh part in each keeps
// them apart from any file that the user has, and from each other.
namespace nimbrale {

/// ".plan.pdf.<16 hexadecimal digits>.nbrltmp" for the target "plan.pdf"; the digits are new at
/// each call.
std::string fresh_temporary_name(std::string_view target_name);

/// Whether the name has that form, which no user's file has unless copied from one.
bool is_temporary_name(std::string_view name);

/// Whether the name has that form and was made for a download to `target_name`.
bool is_temporary_name_for(std::string_view name, std::string_view target_name);

/// Made in place of a target's own name where that one cannot take the additions.
inline constexpr std::string_view kStandInName = "fichier";

}  // namespace nimbrale
