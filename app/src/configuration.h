#pragma once

#include "base/src/log.h"
#include "platform/src/desktop/window.h"

// What is fixed when the program is built. The maker's own values are in "base/src/settings.h".
namespace nimbrale {

inline constexpr char kProductName[] = "Nimbrale Serveur";

/// What the program is given when it starts with the user's session.
inline constexpr char kMinimizedArgument[] = "--minimized";

inline constexpr char kWindowTitle[] = "Nimbrale";
inline constexpr platform::WindowSize kWindowSize{820, 640};
inline constexpr platform::WindowSize kMinimumWindowSize{640, 520};

inline constexpr char kEntryPage[] = "/index.html";
inline constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; script-src 'self'";

inline constexpr log::Target kShellLog{"nimbrale_connecteur"};

}  // namespace nimbrale
