/*
 * Checks sealing and the credential store through their public functions alone. Sealed bytes must
 * hide the secret and open only when intact; credentials must be kept apart by name, replaced on a
 * second write and gone after deletion.
 */
#include "platform/src/system/secrets.h"

#include <gtest/gtest.h>

#include "platform/testing/scoped_env.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

class Secrets : public testing::Test {
 protected:
  TempDir dir_;
  // Points the key storage at a directory of the test's own. It is built from dir_, so it has to
  // be declared after it.
  test::ScopedEnv keys_{"XDG_DATA_HOME", dir_.path().bytes()};
};

TEST_F(Secrets, SealedBytesHideTheSecretAndGiveItBackOnlyIntact) {
  // Seventeen bytes, as é takes two; the length keeps the text from ending at the null.
  const std::string secret("mot de passe é\0!", 17);
  const std::string sealed = must(seal(secret));
  EXPECT_EQ(sealed.find("mot de passe"), std::string::npos);
  // Sealing the same secret twice must differ, or equal secrets could be recognised.
  EXPECT_NE(must(seal(secret)), sealed);
  EXPECT_EQ(must(unseal(sealed)), secret);

  std::string damaged = sealed;
  damaged.back() ^= 1;
  for (const std::string& bytes : {damaged, sealed.substr(0, 30), secret, std::string()}) {
    EXPECT_FALSE(unseal(bytes));
  }
}

TEST_F(Secrets, ACredentialIsReplacedAndDeletedByItsName) {
  constexpr CredentialName kMine{"Nimbrale Essai", "un"};
  constexpr CredentialName kOther{"Nimbrale Essai", "deux"};
  must(write_credential(kOther, "autre"));
  must(write_credential(kMine, "premier"));
  must(write_credential(kMine, "sécurisé 🔑"));
  EXPECT_EQ(must(read_credential(kMine)), "sécurisé 🔑");
  for (const auto& [name, content] : dir_.snapshot()) {
    EXPECT_EQ(content.find("sécurisé"), std::string::npos) << name;
  }

  must(delete_credential(kMine));
  EXPECT_EQ(must_fail(read_credential(kMine)).kind, SystemError::Kind::NotFound);
  EXPECT_EQ(must(read_credential(kOther)), "autre");
  // On Windows the credential is in the user's own store, which outlives the temporary directory.
  must(delete_credential(kOther));
}

}  // namespace
}  // namespace nimbrale::platform
