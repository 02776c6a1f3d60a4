/*
 * Runs the client's account calls against a test server and checks what they make of good, odd and
 * failing answers. A test either changes the server's own state (files, quota, application) or
 * puts a prepared answer in place of the real one, then compares the outcome with the account
 * expected.
 */
#include "engine/tests/dav/cloud_test.h"

namespace nimbrale {
namespace {

using AccountCalls = CloudTest;

constexpr std::nullopt_t kNone = std::nullopt;

// Doubled braces are literal ones to fmt, so the members "id":42 give {"ocs":{"data":{"id":42}}}.
std::string ocs(std::string_view members) {
  return fmt::format(R"({{"ocs":{{"data":{{{}}}}}}})", members);
}

AccountInfo camille(std::int64_t used, std::optional<std::int64_t> total,
                    std::optional<std::int64_t> free) {
  return {"Camille Martin", devserver::default_user().login, used, total, free};
}

TEST_F(AccountCalls, TellTheSpaceFromTheQuotaOrElseThePlan) {
  remote.put("a", "12345");
  EXPECT_EQ(must(client.account_info()), camille(5, kNone, kNone));
  EXPECT_EQ(must(client.free_space()), kNone);

  remote.set_quota(100);
  server.remove_application();
  EXPECT_EQ(must(client.account_info()), camille(5, 100, 95));

  // With 5 bytes used, the plan of 50 leaves 45 in the account's figures, while free_space still
  // goes by the quota: 100 - 5 = 95.
  server.install_application({.counted = true, .bytes = 50});
  EXPECT_EQ(must(client.account_info()), camille(5, 50, 45));
  EXPECT_EQ(must(client.free_space()), 95U);
}

TEST_F(AccountCalls, TrustOnlyWholeNumbersInTheUsersAnswer) {
  // Negative numbers count as 0. A fraction, an exponent or a string is no whole number even when
  // its value is one: total and free are then unknown, and used is 0. The fourth case has the
  // largest 64-bit signed value, which is kept, and the one after it, which is refused.
  const std::pair<const char*, AccountInfo> cases[] = {
      {R"({"quota":0,"used":-5,"free":-1})", camille(0, 0, 0)},
      {R"({"quota":100.0,"used":7,"free":5})", camille(7, kNone, kNone)},
      {R"({"quota":100,"used":"7","free":1e1})", camille(0, 100, kNone)},
      {R"({"quota":9223372036854775807,"used":9223372036854775808})", camille(0, INT64_MAX, kNone)},
      {"[100]", camille(0, kNone, kNone)},
  };
  for (const auto& [quota, expected] : cases) {
    answer({"GET", "cloud/user"}, 200,
           ocs(fmt::format(R"("displayname":"Camille Martin","quota":{})", quota)));
    EXPECT_EQ(must(client.account_info()), expected) << quota;
    EXPECT_EQ(must(client.free_space()), std::optional<std::uint64_t>(expected.free)) << quota;
  }

  answer({"GET", "cloud/user"}, 200, ocs(R"("displayname":null)"));
  EXPECT_EQ(must(client.account_info()).display_name, devserver::default_user().login);
}

TEST_F(AccountCalls, DoWithoutAPlanThatMakesNoSense) {
  remote.set_quota(100);
  // More used than the plan allows leaves 0 free, not 1000 - 1500 = -500.
  answer({"GET", "v1/space"}, 200, ocs(R"("counted":true,"plan":1000,"used":1500)"));
  EXPECT_EQ(must(client.account_info()), camille(1500, 1000, 0));

  // Whether negative, mistyped, incomplete, refused, not JSON or cut off, the plan is dropped and
  // the quota of 100 stands, with nothing logged.
  for (const Fault& fault : {Fault::answer(200, ocs(R"("counted":true,"plan":-1,"used":1)")),
                             Fault::answer(200, ocs(R"("counted":"true","plan":9,"used":1)")),
                             Fault::answer(200, ocs(R"("counted":true,"plan":9)")),
                             Fault::answer(503, ocs(R"("counted":true,"plan":9,"used":1)")),
                             Fault::answer(200, "<html>"), Fault::cut()}) {
    server.clear_faults();
    server.inject({"GET", "v1/space"}, fault);
    EXPECT_EQ(must(client.account_info()), camille(0, 100, 100));
  }
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(AccountCalls, SurviveHostileAnswers) {
  // Nesting this deep would exhaust the stack of a parser that recurses without a limit.
  const std::string opened(300'000, '[');
  for (const std::string& body : {std::string(), std::string("<html>"), opened,
                                  ocs("\"id\":\"\xFF\""), ocs("\"id\":1e999")}) {
    answer({"GET"}, 200, body);
    must_fail_as<EngineError::Network>(client.account_info());
  }
  // Here the nesting is closed and sits in the quota alone, so the call succeeds and only the
  // total is lost.
  answer({"GET"}, 200, ocs("\"quota\":" + opened + std::string(opened.size(), ']')));
  EXPECT_EQ(must(client.account_info()).total, kNone);
}

TEST_F(AccountCalls, ConnectOnlyToAUserWithAnIdentifier) {
  // The identifier is there, but as a number, which counts as none.
  answer({"GET"}, 200, ocs(R"("id":42)"));
  EXPECT_EQ(must_fail(DavClient::connect({server.url(), "l", "p"}, kAgent, clock)).text(),
            "réponse cloud/user sans identifiant");
}

TEST_F(AccountCalls, ReportTheStatusWhetherOrNotAnybodyListens) {
  must(client.post_status(R"({"état":"ok"})"));
  const devserver::Request request = server.requests({"POST"}).at(0);
  EXPECT_EQ(request.target,
            "/cloud/ocs/v2.php/apps/nimbrale_sauvegardes/api/v1/status?format=json");
  EXPECT_EQ(request.header("OCS-APIRequest"), "true");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.body, R"({"état":"ok"})");

  // Without the application there is nobody to take the status, and that is a success; a 400 is
  // still an error.
  server.remove_application();
  must(client.post_status("{}"));
  answer({"POST"}, 400);
  EXPECT_EQ(must_fail(client.post_status("{}")).text(), "POST état du PC : réponse 400");
}

TEST_F(AccountCalls, RevokeThePasswordEvenTwice) {
  must(client.revoke_app_password());
  must_fail_as<EngineError::AuthRefused>(client.account_info());
  // The password is already refused by now, as the call before shows, yet revoking it again
  // succeeds, so a repeated call does no harm.
  must(client.revoke_app_password());

  answer({"DELETE"}, 500);
  EXPECT_EQ(must_fail(client.revoke_app_password()).text(),
            "DELETE core/apppassword : réponse 500");
}

}  // namespace
}  // namespace nimbrale
