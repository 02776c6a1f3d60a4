/*
 * Tests the workstation kind of backend, which keeps its account in the system's credential store
 * instead of a file in the data folder. One test follows the credential from login to logout, the
 * other reads it while it is being rewritten.
 */
#include <thread>

#include "core/tests/support/backend_fixture.h"
#include "platform/src/system/secrets.h"

namespace nimbrale {
namespace {

using testing::HasSubstr;

constexpr platform::CredentialName kCredential{"Nimbrale Connecteur", "compte"};

// On Windows this is the real credential of whoever runs the tests: it is put back afterwards.
class Workstation : public BackendFixture {
 protected:
  Workstation() : BackendFixture(Kind::Poste) { accounts_.remove(); }

  ~Workstation() override {
    // The backend stops first so that it cannot write the credential again after the cleanup. The
    // base destructor then calls `shut_down` a second time.
    backend_->shut_down();
    accounts_.remove();
    if (former_) (void)platform::write_credential(kCredential, *former_);
  }

 private:
  // Initialised before the constructor's body removes the credential, which is why the former
  // value can still be read here.
  platform::SystemResult<std::string> former_ = platform::read_credential(kCredential);
};

TEST_F(Workstation, KeepsItsAccountInTheCredentialStoreFromLoginToLogout) {
  EXPECT_EQ(state().overall.detail, "Connectez ce PC à votre espace Nimbrale.");
  log_in();
  EXPECT_EQ(state().kind, Kind::Poste);
  EXPECT_THAT(must(platform::read_credential(kCredential)),
              HasSubstr(server_.valid_passwords().at(0)));
  EXPECT_FALSE(dir_.exists("data/account.dat"));
  EXPECT_FALSE(AccountStore(Kind::Serveur, data_dir_).load());

  EXPECT_EQ(must_fail(ask(Request::AddFolder{dir_.at("absent")})), "ce dossier est introuvable");
  protect();
  EXPECT_EQ(copy_of("Docs/a.txt"), "un");

  must(ask(Request::Logout{}));
  EXPECT_FALSE(platform::read_credential(kCredential));
  EXPECT_TRUE(server_.valid_passwords().empty());
}

TEST_F(Workstation, NeverReadsACredentialThatIsHalfWritten) {
  const Account account{"s", "l", std::string(500, 'p'), "u"};
  const std::jthread reader([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      // The credential is absent between a removal and the next save, so an empty load counts as
      // correct. Only a value that differs from the saved account fails.
      EXPECT_EQ(accounts_.load().value_or(account), account);
      std::this_thread::yield();
    }
  });
  // When the loop ends, the jthread's destructor asks the reader to stop and joins it, before
  // `account` goes away.
  for (int i = 0; i < 200; ++i) {
    must(accounts_.save(account));
    accounts_.remove();
  }
}

}  // namespace
}  // namespace nimbrale
