#pragma once

#include <string_view>

#include "platform/src/desktop/page.h"

namespace nimbrale {

/// The embedded file for what follows the origin in an address, under the content-security policy.
/// Where there is none, the entry page.
platform::PageResource serve_asset(std::string_view target);

}  // namespace nimbrale
