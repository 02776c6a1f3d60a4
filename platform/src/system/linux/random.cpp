/*
 * Fills a buffer from OpenSSL's generator and throws on failure, so no caller goes on with
 * unfilled bytes.
 */
#include "platform/src/system/random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace nimbrale::platform {

void fill_random(std::span<std::uint8_t> bytes) {
  if (RAND_bytes_ex(nullptr, bytes.data(), bytes.size(), 0) != 1) {
    throw std::runtime_error("générateur aléatoire indisponible");
  }
}

}  // namespace nimbrale::platform
