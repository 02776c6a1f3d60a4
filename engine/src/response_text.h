#pragma once

#include <cstddef>
#include <string>

#include "platform/src/system/http.h"

namespace nimbrale {

/// The body, or its first `limit` bytes, as valid UTF-8. A body that declares a Western European
/// charset is converted; any other is taken for UTF-8, with U+FFFD for what is not.
platform::HttpResult<std::string> read_text(platform::HttpResponse& response,
                                            std::size_t limit = std::string::npos);

}  // namespace nimbrale
