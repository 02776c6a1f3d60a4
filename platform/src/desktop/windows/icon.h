#pragma once

#include <windows.h>

#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/src/system/error.h"

namespace nimbrale::platform {

/// Shared, so that a task can carry it to the loop thread.
using Icon = std::shared_ptr<std::remove_pointer_t<HICON>>;

SystemResult<Icon> decode_icon(std::string_view png);

/// From the program's resources, `side` pixels wide and high.
SystemResult<Icon> load_program_icon(int side);

}  // namespace nimbrale::platform
