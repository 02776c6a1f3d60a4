/*
 * Takes the browser login and the logout through success, failure and bad timing, against a
 * development server with injected faults. A login polls in the background and sleeps on the test
 * clock between polls, so a test waits for the sleepers before it advances the time; an earlier
 * advance could be missed. Where a login fails, the tests check that the account is not taken as
 * connected or that no engine runs.
 */
#include <future>

#include "core/tests/support/backend_fixture.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using devserver::Fault;
using testing::Contains;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

constexpr const char* kPoll = "/login/v2/poll";

class BrowserLogin : public BackendFixture {
 protected:
  void wait_for_sleepers(std::size_t count) {
    // ASSERT needs a function that returns void, and a failure leaves only this helper: the
    // calling test goes on.
    ASSERT_TRUE(eventually([&] { return clock_.sleepers() == count; }));
  }
};

using Logout = BrowserLogin;

TEST_F(BrowserLogin, OnlyTheLatestOneIsPolled) {
  const platform::test::ScopedEnv file("NBRL_TEST_LOGIN_URL_FILE", dir_.at("url").bytes());
  must(ask(Request::LoginStart{}));
  must(ask(Request::LoginCancel{}));
  EXPECT_FALSE(state().login_url);
  must(ask(Request::LoginStart{}));
  const std::string page = must(ask(Request::LoginStart{}));
  EXPECT_EQ(dir_.read("url"), page);

  // The cancelled and the replaced login are still asleep here. After 2 s they wake and quit
  // without polling, while the latest polls once and sleeps again, which leaves one sleeper and
  // one POST.
  wait_for_sleepers(3);
  clock_.advance(2s);
  wait_for_sleepers(1);
  EXPECT_EQ(state().login_url, page);
  backend_->shut_down();
  EXPECT_THAT(server_.requests({"POST", kPoll}), SizeIs(1));
  EXPECT_FALSE(state().login_error);
}

TEST_F(BrowserLogin, OutlastsAnOutageButNotTwentyMinutes) {
  const std::string page = must(ask(Request::LoginStart{}));
  server_.go_offline();
  // A start that fails leaves the earlier login in place, and its page is still the one shown
  // below.
  EXPECT_EQ(must_fail(ask(Request::LoginStart{})),
            "Nimbrale est injoignable : vérifiez la connexion internet.");

  wait_for_sleepers(1);
  // At 1200 s exactly the login still lives, though its poll fails; the next 2 s take it past the
  // limit.
  clock_.advance(1200s);
  wait_for_sleepers(1);
  EXPECT_EQ(state().login_url, page);
  clock_.advance(2s);
  ASSERT_TRUE(eventually([&] { return !state().login_url; }));
  EXPECT_EQ(state().login_error, "Délai de connexion dépassé : recommencez.");
}

TEST_F(BrowserLogin, StoresNothingWhenAStepFails) {
  // The first fault breaks the poll, the second the user lookup that comes after a granted poll.
  // Each is cleared so that the next round fails at its own step only.
  for (const auto& [step, error] :
       {std::pair(kPoll, "connexion interrompue (réponse 418)"),
        std::pair("/cloud/user", "réponse inattendue de Nimbrale (code 418)")}) {
    const auto fault = server_.inject({"", step}, Fault::status(418));
    log_in();
    EXPECT_EQ(state().login_error, error);
    EXPECT_FALSE(state().connected);
    fault.clear();
  }
  // A directory in the place of the account file makes the save fail after the server has granted
  // everything.
  dir_.write("data/account.dat/obstacle", "");
  log_in();
  EXPECT_TRUE(state().login_error);
  EXPECT_FALSE(state().live.running);
}

// The same server under another name is enough to show that the host is compared.
TEST_F(BrowserLogin, StoresNothingWhenThePollNamesAnotherServer) {
  std::string elsewhere = server_.url();
  elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
  const devserver::Access access = server_.access();
  const nlohmann::json credentials = {
      {"server", elsewhere}, {"loginName", access.login}, {"appPassword", access.app_password}};
  // The login and password come from the server itself, so its name is the only thing left to
  // refuse.
  const auto fault = server_.inject({"POST", kPoll}, Fault::answer(200, credentials.dump()));
  log_in();
  EXPECT_EQ(state().login_error,
            "réponse de connexion refusée : elle désigne un autre serveur que " + server_.url());
  EXPECT_FALSE(accounts_.load());
  EXPECT_FALSE(state().live.running);
}

TEST_F(BrowserLogin, NeverInheritsAnIndexOfUnknownOwner) {
  log_in();
  protect();
  // An unreadable account file no longer tells whose index this is, so the folders go even though
  // the same user returns.
  dir_.write("data/account.dat", "abîmé");
  log_in();
  EXPECT_EQ(title(), "Aucun dossier protégé");
  EXPECT_TRUE(state().live.running);
}

TEST_F(BrowserLogin, TheSameUserIdOnAnotherServerIsAnotherAccount) {
  Account account = store_account();
  account.server = "https://ailleurs.example";
  must(accounts_.save(account));
  must(index().insert_folder(dir_.at("Docs"), "Docs"));
  log_in();
  EXPECT_THAT(state().folders, IsEmpty());
}

TEST_F(BrowserLogin, FailsRatherThanKeepAnIndexThatCannotBeWiped) {
  // The directory in the place of the index can be neither opened nor wiped as a database, and the
  // login must fail as a whole.
  dir_.write("data/state.db/obstacle", "");
  log_in();
  EXPECT_EQ(state().login_error, "base locale du connecteur indisponible : redémarrez Nimbrale");
  EXPECT_FALSE(state().connected);
}

TEST_F(Logout, RemovesTheIndexAndEndsAPendingLogin) {
  log_in();
  protect();
  must(ask(Request::LoginStart{}));
  must(ask(Request::Logout{}));
  EXPECT_THAT(dir_.snapshot("data"), testing::ElementsAre(testing::Key("state.lock")));
  EXPECT_FALSE(state().login_url);
  EXPECT_FALSE(state().account);
}

// Windows cannot remove a file that is open.
TEST_F(Logout, EmptiesAnIndexThatAnotherProgramHoldsOpen) {
  log_in();
  const FolderId id = protect();
  // A second handle keeps the file open, so the rows themselves have to go; both folders and
  // entries are checked.
  Index held = index();
  EXPECT_THAT(must(held.entries(id)), SizeIs(1));
  must(ask(Request::Logout{}));
  EXPECT_THAT(must(index().folders()), IsEmpty());
  EXPECT_THAT(must(index().entries(id)), IsEmpty());
}

TEST_F(Logout, DisconnectsEvenWhenTheServerCannotBeTold) {
  store_account();
  server_.go_offline();
  must(ask(Request::Logout{}));
  EXPECT_FALSE(state().connected);
  EXPECT_THAT(log_.lines(), Contains(StartsWith("WARN nimbrale_core::backend: accès de ce PC non "
                                                "retiré sur Nimbrale : connexion impossible")));
}

// The user logs out after "Reconnecter", and grants the login in the browser all the same.
TEST_F(Logout, EndsTheLoginInProgressWhoseGrantThenStoresNothing) {
  log_in();
  must(ask(Request::Reconnect{}));
  // Holds the login between the granted poll and the storing of the account, which is where the
  // logout has to catch it.
  const auto stall = server_.inject({"GET", "/cloud/user"}, Fault::stall());
  EXPECT_TRUE(server_.grant_login());
  wait_for_sleepers(1);
  clock_.advance(2s);
  EXPECT_TRUE(stall.wait_for_hits());

  must(ask(Request::Logout{}));
  stall.clear();
  backend_->shut_down();

  EXPECT_FALSE(state().connected);
  EXPECT_FALSE(state().live.running);
  EXPECT_FALSE(accounts_.load());
  // Neither the password of the first login nor the one just granted may stay valid.
  EXPECT_THAT(server_.valid_passwords(), IsEmpty());
}

TEST_F(Logout, LetsNobodyRestartTheEngineMeanwhile) {
  log_in();
  const auto stall = server_.inject({"DELETE", "apppassword"}, Fault::stall());
  // The request blocks on the stalled server, so it needs a thread of its own.
  auto logout = std::async(std::launch::async, [&] { return ask(Request::Logout{}); });
  EXPECT_TRUE(stall.wait_for_hits());
  // The restart is answered without an error, yet the engine stays stopped until the logout is
  // done.
  EXPECT_TRUE(ask(Request::RestartEngine{}).has_value());
  EXPECT_FALSE(state().live.running);
  // Must come before get, which would otherwise wait on the stalled request.
  stall.clear();
  must(logout.get());
}

}  // namespace
}  // namespace nimbrale
