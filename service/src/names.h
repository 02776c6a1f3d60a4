#pragma once

#include <string_view>

#include "base/src/log.h"

// The names and words that several parts of the service program share.
namespace nimbrale::service {

inline constexpr std::string_view kServiceName = "Nimbrale";

/// All that is said of a failed call to the service control manager.
inline constexpr std::string_view kManagerError = "IO error in winapi call";

inline constexpr log::Target kLog{"nimbrale_service"};
inline constexpr log::Target kWindowsLog{"nimbrale_service::win"};

}  // namespace nimbrale::service
