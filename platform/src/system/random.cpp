/*
 * Writes bytes from `fill_random` as hexadecimal, two digits each: a `count` of 8 gives 16 digits.
 */
#include "platform/src/system/random.h"

#include <vector>

#include "base/src/text.h"

namespace nimbrale::platform {

std::string random_hex(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  fill_random(bytes);
  return hex_lower(bytes);
}

}  // namespace nimbrale::platform
