#pragma once

#include <fmt/core.h>

#include <string>
#include <string_view>

#include "base/src/log.h"
#include "platform/src/system/error.h"

// The names and words that several parts of the service program share.
namespace nimbrale::service {

inline constexpr std::string_view kServiceName = "Nimbrale";

/// How a failed call to the service control manager begins.
inline constexpr std::string_view kManagerError = "IO error in winapi call";

/// Followed by the system's own words, and by what to do when the cause is the most common one.
inline std::string manager_error(const platform::SystemError& error) {
  std::string text = fmt::format("{} : {}", kManagerError, error.text());
  if (error.kind == platform::SystemError::Kind::PermissionDenied) {
    text += " ; lancez la commande en tant qu'administrateur";
  }
  return text;
}

inline constexpr log::Target kLog{"nimbrale_service"};
inline constexpr log::Target kWindowsLog{"nimbrale_service::win"};

}  // namespace nimbrale::service
