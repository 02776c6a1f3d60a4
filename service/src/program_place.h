#pragma once

#include <functional>

#include "base/src/result.h"
#include "platform/src/system/access_list.h"
#include "service/src/trust.h"

// The service runs as the system, so whoever may replace its program may do anything.
namespace nimbrale::service {

using AccessReader =
    std::function<platform::SystemResult<platform::AccessList>(const platform::Path&)>;

/// Succeeds when nobody but the system, the administrators and the system's installer may change
/// the program, add or replace a file beside it, or rename, replace or change the rights of its
/// folder or of a folder above, or create a sub-folder beside it. Otherwise the text names the
/// first place found, and where to go.
TextResult<void> check_program_place(const platform::Path& program, const AccessReader& read,
                                     const Trust& is_trusted = Trust());

}  // namespace nimbrale::service
