#pragma once

#include "platform/src/desktop/window_error.h"
#include "platform/src/desktop/windows/webview2.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// Has WebView2Loader.dll look for the runtime. `handler` may be called before this returns.
WindowResult<void> create_web_environment(const Path& data_folder,
                                          webview2::EnvironmentCompleted* handler);

/// What a failure to create the environment means, whether it came at once or to the handler.
WindowError web_environment_error(HRESULT status);

}  // namespace nimbrale::platform
