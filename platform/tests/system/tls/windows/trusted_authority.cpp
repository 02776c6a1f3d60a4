/*
 * Installs the test authority for the whole run of the Windows program, before its first test, and
 * takes it away after the last one. The certificate comes as PEM text in an environment variable.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <wincrypt.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace nimbrale::platform {
namespace {

/// Keeps the authority of with_peers.sh among the machine's roots while the tests run.
class TrustedAuthority final : public testing::Environment {
 public:
  void SetUp() override {
    const char* pem = std::getenv("NIMBRALE_TLS_AUTHORITY");
    ASSERT_NE(pem, nullptr) << "this program runs under with_peers.sh";
    std::array<BYTE, 4096> der{};
    // Holds the room available on the way in and the length of the certificate on the way out.
    DWORD size = der.size();
    ASSERT_TRUE(CryptStringToBinaryA(pem, 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                                     nullptr));

    store_.reset(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root"));
    ASSERT_TRUE(store_);
    ASSERT_TRUE(CertAddEncodedCertificateToStore(store_.get(), X509_ASN_ENCODING, der.data(), size,
                                                 CERT_STORE_ADD_ALWAYS, &added_));
    // Has the addition written to the lasting store before any connection is tried.
    ASSERT_TRUE(CertControlStore(store_.get(), 0, CERT_STORE_CTRL_COMMIT, nullptr));
  }

  void TearDown() override {
    // Stays null if the setup failed before the addition. The call also frees the context, which
    // must not be used or freed afterwards, and it comes before the store is closed.
    if (added_) CertDeleteCertificateFromStore(added_);
    store_.reset();
  }

 private:
  struct CloseStore {
    void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
  };

  std::unique_ptr<void, CloseStore> store_;
  PCCERT_CONTEXT added_ = nullptr;
};

// Registered while globals are initialised, so before the tests run. The framework takes ownership
// and deletes the environment itself, hence the release.
const auto* const kInstalled =
    testing::AddGlobalTestEnvironment(std::make_unique<TrustedAuthority>().release());

}  // namespace
}  // namespace nimbrale::platform
