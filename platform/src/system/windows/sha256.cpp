/*
 * Computes SHA-256 piece by piece with the system's CNG library. Each object owns one native hash,
 * created from a provider shared by the whole process; `update` may be called many times, then
 * `finish_hex` once. A native failure becomes an exception.
 */
#include "platform/src/system/sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <array>
#include <stdexcept>

#include "base/src/text.h"

namespace nimbrale::platform {
namespace {

void require(NTSTATUS status) {
  if (!BCRYPT_SUCCESS(status)) throw std::runtime_error("calcul SHA-256 impossible");
}

// Costly to open and safe to share, so it stays open as long as the process.
BCRYPT_ALG_HANDLE algorithm() {
  // If opening throws, the static stays uninitialized and the next call tries again.
  static BCRYPT_ALG_HANDLE shared = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    require(BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    return opened;
  }();
  return shared;
}

struct DestroyHash {
  void operator()(BCRYPT_HASH_HANDLE hash) const { BCryptDestroyHash(hash); }
};

}  // namespace

struct Sha256::Native {
  std::unique_ptr<void, DestroyHash> hash;
};

Sha256::Sha256() : native_(std::make_unique<Native>()) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  // Null buffers let CNG allocate the hash's memory itself. Without the reusable flag, a finished
  // hash takes no more data.
  require(BCryptCreateHash(algorithm(), &hash, nullptr, 0, nullptr, 0, 0));
  native_->hash.reset(hash);
}

// Defaulted here, where Native is a complete type and can be destroyed. A moved-from object must
// not be updated or finished.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  while (!bytes.empty()) {
    // BCryptHashData counts in a ULONG, so long input is split: 3221225472 bytes go as 2147483647,
    // then 1073741825.
    const auto piece = bytes.substr(0, MAXLONG);
    auto* data = reinterpret_cast<UCHAR*>(const_cast<char*>(piece.data()));
    require(BCryptHashData(native_->hash.get(), data, static_cast<ULONG>(piece.size()), 0));
    bytes.remove_prefix(piece.size());
  }
}

std::string Sha256::finish_hex() {
  std::array<std::uint8_t, 32> digest{};
  require(BCryptFinishHash(native_->hash.get(), digest.data(), digest.size(), 0));
  return hex_lower(digest);
}

}  // namespace nimbrale::platform
