#pragma once

#include <windows.h>

// How the program's windows are known from outside the process.
namespace nimbrale::platform {

inline constexpr wchar_t kMainWindowClass[] = L"NimbraleWindow";
inline constexpr wchar_t kTrayWindowClass[] = L"NimbraleTray";

/// What the taskbar sends to the tray's window; its `lparam` is a mouse message.
inline constexpr UINT kTrayMessage = WM_APP + 1;
inline constexpr UINT kTrayIconId = 1;

}  // namespace nimbrale::platform
