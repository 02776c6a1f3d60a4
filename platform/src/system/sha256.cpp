/*
 * Hashes a whole buffer in one call, with a `Sha256` of its own.
 */
#include "platform/src/system/sha256.h"

namespace nimbrale::platform {

std::string sha256_hex(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.finish_hex();
}

}  // namespace nimbrale::platform
