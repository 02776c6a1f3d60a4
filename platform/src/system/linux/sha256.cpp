/*
 * Computes SHA-256 in an OpenSSL context that the constructor sets up, `update` feeds and
 * `finish_hex` closes. A step that fails throws, so a digest that comes back is complete.
 */
#include "platform/src/system/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "base/src/text.h"

namespace nimbrale::platform {
namespace {

void require(bool succeeded) {
  if (!succeeded) throw std::runtime_error("calcul SHA-256 impossible");
}

}  // namespace

struct Sha256::Native {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free};
};

Sha256::Sha256() : native_(std::make_unique<Native>()) {
  // The null test comes first, so a failed allocation throws before OpenSSL sees the pointer.
  require(native_->context &&
          EVP_DigestInit_ex(native_->context.get(), EVP_sha256(), nullptr) == 1);
}

// Defaulted here, where `Native` is complete, as its `unique_ptr` needs for deletion. A moved-from
// object has no context left and can only be assigned to or destroyed.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  require(EVP_DigestUpdate(native_->context.get(), bytes.data(), bytes.size()) == 1);
}

std::string Sha256::finish_hex() {
  std::array<std::uint8_t, 32> digest{};
  require(EVP_DigestFinal_ex(native_->context.get(), digest.data(), nullptr) == 1);
  return hex_lower(digest);
}

}  // namespace nimbrale::platform
