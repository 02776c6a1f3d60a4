/*
 * Fills a buffer from the system's random generator, or throws, so a caller that gets control back
 * has a full buffer. ProcessPrng serves when the lookup finds it, BCryptGenRandom otherwise.
 */
#include "platform/src/system/random.h"

#include <windows.h>

#include <bcrypt.h>

#include <stdexcept>

#include "platform/src/system/windows/call.h"

namespace nimbrale::platform {
namespace {

bool generate(std::span<std::uint8_t> bytes) {
  static auto* const process_prng =
      find_system_function<BOOL WINAPI(PBYTE, SIZE_T)>(L"bcryptprimitives.dll", "ProcessPrng");
  if (process_prng != nullptr) return process_prng(bytes.data(), bytes.size()) != FALSE;
  // BCryptGenRandom counts in a ULONG, so a longer buffer is refused, not cut short.
  return bytes.size() <= MAXDWORD &&
         BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace

void fill_random(std::span<std::uint8_t> bytes) {
  if (!bytes.empty() && !generate(bytes)) {
    throw std::runtime_error("générateur aléatoire indisponible");
  }
}

}  // namespace nimbrale::platform
