/*
 * Checks the account side of the test server: user data and quota, the optional application,
 * separation of users, and the login flow that hands out an app password. The helpers all go
 * through the fixture's send, which signs each request from access_ as it stands at that moment,
 * so a test changes identity by assigning to its fields. A login flow is started, granted through
 * its login address or by the server object, and then polled for credentials.
 */
#include <nlohmann/json.hpp>

#include "devserver/tests/server_test.h"

namespace nimbrale::devserver {
namespace {

using Json = nlohmann::json;
using testing::ElementsAre;

constexpr char kSpace[] = "apps/nimbrale_sauvegardes/api/v1/space";
constexpr char kStatus[] = "apps/nimbrale_sauvegardes/api/v1/status";

class AccountCalls : public ServerTest {
 protected:
  Reply ocs(const std::string& method, const std::string& endpoint, const Body& body = {}) {
    return send(method, access_.url + "/ocs/v2.php/" + endpoint + "?format=json",
                {{"OCS-APIRequest", "true"}}, body);
  }
  // A missing key gives null, since operator[] on a non-const Json inserts it, so the comparison
  // fails instead of the lookup.
  Json data(const std::string& endpoint) {
    return Json::parse(ocs("GET", endpoint).body)["ocs"]["data"];
  }
  Json start_login() { return Json::parse(send("POST", access_.url + "/index.php/login/v2").body); }
  Reply poll(const Json& flow) {
    return send("POST", flow["poll"]["endpoint"], {},
                "token=" + flow["poll"]["token"].get<std::string>());
  }
};

TEST_F(AccountCalls, TellsTheUserAndTheQuota) {
  device_.put("a", "1234");
  EXPECT_EQ(data("cloud/user"), R"({"id": "camille", "displayname": "Camille Martin",
      "quota": {"quota": -3, "total": -3, "free": -3, "used": 4}})"_json);
  device_.set_quota(10);
  EXPECT_EQ(data("cloud/user")["quota"], R"({"quota":10, "total":10, "free":6, "used":4})"_json);
  // Four bytes are stored under a limit of three; free is reported as 0, not -1.
  device_.set_quota(3);
  EXPECT_EQ(data("cloud/user")["quota"]["free"], 0);
}

TEST_F(AccountCalls, ApplicationAnswersOnlyWhileInstalled) {
  server_.install_application({.counted = true, .bytes = 500});
  EXPECT_EQ(data(kSpace), R"({"counted": true, "plan": 500, "used": 0})"_json);
  EXPECT_EQ(ocs("POST", kStatus, "{}").status, 200);
  EXPECT_EQ(server_.requests({"POST", "/status"}).at(0).body, "{}");

  server_.remove_application();
  EXPECT_EQ(ocs("GET", kSpace).status, 404);
  EXPECT_EQ(ocs("POST", kStatus, "{}").status, 404);
}

TEST_F(AccountCalls, KeepsUsersApart) {
  server_.add_user({"noe", "noé b", "Noé"});
  device_.put("a", "x");
  // Kept because access_ is overwritten below and the last check needs the first user's password.
  const Access camille = access_;
  access_.login = "noe";
  EXPECT_EQ(send("GET", file("a")).status, 401);
  // Login and password now agree, but the address still names the first user's files: 403 instead
  // of 401.
  access_.app_password = server_.access("noe").app_password;
  EXPECT_EQ(send("GET", file("a")).status, 403);
  // Written already encoded, since dav() puts user_id into the address as it is.
  access_.user_id = "no%C3%A9%20b";
  EXPECT_EQ(send("GET", file("a")).status, 404);

  server_.revoke_passwords("noe");
  EXPECT_EQ(ocs("GET", "cloud/user").status, 401);
  EXPECT_THAT(server_.valid_passwords(), ElementsAre(camille.app_password));
}

TEST_F(AccountCalls, ConsentGivesOnePasswordThatRemovalEnds) {
  // Stays ungranted, to show that consent to one flow yields nothing for another.
  const Json other_flow = start_login();
  const Json flow = start_login();
  EXPECT_THAT(send("GET", flow["login"]).body, testing::HasSubstr("Essai &lt;1&gt;"));
  EXPECT_EQ(send("POST", flow["login"], {}, "login=nobody").status, 403);
  EXPECT_EQ(poll(flow).status, 404);

  EXPECT_EQ(send("POST", flow["login"]).status, 200);
  const Json credentials = Json::parse(poll(flow).body);
  EXPECT_EQ(credentials["server"], server_.url());
  EXPECT_EQ(credentials["loginName"], access_.login);
  // The credentials are handed out once; a second poll finds nothing.
  EXPECT_EQ(poll(flow).status, 404);
  EXPECT_EQ(poll(other_flow).status, 404);

  // Later requests sign with the new password, so the DELETE ends that one and leaves the original
  // valid.
  access_.app_password = credentials["appPassword"];
  EXPECT_EQ(ocs("DELETE", "core/apppassword").status, 200);
  EXPECT_EQ(ocs("GET", "cloud/user").status, 401);
  EXPECT_THAT(server_.valid_passwords(), ElementsAre(server_.access().app_password));
}

TEST_F(AccountCalls, ATestGrantsALoginAsAnyUser) {
  server_.add_user({"noe", "n1", "Noé"});
  // With no flow started yet there is nothing to grant.
  EXPECT_FALSE(server_.grant_login("noe"));
  const Json flow = start_login();
  EXPECT_TRUE(server_.grant_login("noe"));
  EXPECT_EQ(Json::parse(poll(flow).body)["loginName"], "noe");
}

}  // namespace
}  // namespace nimbrale::devserver
