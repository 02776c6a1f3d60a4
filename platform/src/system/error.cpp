#include "platform/src/system/error.h"

#include <fmt/core.h>

namespace nimbrale::platform {

std::string SystemError::text() const {
  return code ? fmt::format("{} (os error {})", message, *code) : message;
}

}  // namespace nimbrale::platform
