#include "platform/src/system/environment.h"

#include "base/src/unicode.h"

namespace nimbrale::platform {

std::optional<std::string> env_text(std::string_view name) {
  const auto value = env_path(name);
  if (!value || !is_valid_utf8(value->bytes())) return std::nullopt;
  return value->bytes();
}

}  // namespace nimbrale::platform
