/*
 * Follows a browser login from its start to a working client, then feeds it answers that it must
 * refuse. login_flow_start gives the page to open and where to poll; login_flow_poll gives nothing
 * until the user consents, then the credentials that DavClient::connect needs. Network cases use
 * the test server, with answers injected in its place, while most address rules are checked
 * directly on read_login_flow, which needs no connection.
 */
#include "engine/src/dav/login_answers.h"
#include "engine/tests/dav/cloud_test.h"

namespace nimbrale {
namespace {

using LoginFlows = CloudTest;

constexpr const char* kInsecure = "réponse de connexion non sécurisée : adresse https attendue";

TEST_F(LoginFlows, EndInAClientOnceTheUserConsents) {
  const LoginFlow flow = must(login_flow_start(server.url() + "//", kAgent));
  EXPECT_THAT(flow.login, testing::StartsWith(server.url()));
  // Before consent, a poll succeeds without a value, so the caller can tell "not yet" from a
  // failure and poll again.
  EXPECT_FALSE(must(login_flow_poll(flow, kAgent)));

  ASSERT_TRUE(server.grant_login());
  const Credentials credentials = must(login_flow_poll(flow, kAgent)).value();
  // The address was given with "//" at its end, and neither slash is left in the path.
  EXPECT_EQ(server.requests().at(0).target, "/cloud/index.php/login/v2");
  // Placed before connect, so that it sees only the start and the two polls, which have no account
  // to show yet.
  for (const devserver::Request& request : server.requests()) {
    EXPECT_EQ(request.header("Authorization"), std::nullopt);
    EXPECT_EQ(request.header("User-Agent"), kAgent);
  }

  DavClient connected = must(DavClient::connect(credentials, kAgent, clock));
  EXPECT_EQ(connected.user_id(), "camille");
  must(connected.ensure_dir("a"));
  EXPECT_TRUE(remote.exists("a"));
}

TEST_F(LoginFlows, SayWhyTheyCannotStart) {
  // A 201 is read like a 200. A value of the wrong type counts as missing: the number 1 for
  // "login", or a string where "poll" should be an object.
  const std::tuple<int, const char*, const char*> cases[] = {
      {503, "", "ce serveur ne propose pas la connexion par navigateur (réponse 503)"},
      {201, R"({"login":1,"poll":{"endpoint":"e","token":"t"}})", "réponse login/v2 sans /login"},
      {200, R"({"login":"l","poll":"p"})", "réponse login/v2 sans /poll/endpoint"},
      {200, R"({"login":"l","poll":{"endpoint":"e"}})", "réponse login/v2 sans /poll/token"},
  };
  for (const auto& [status, body, text] : cases) {
    answer({"POST"}, status, body);
    EXPECT_EQ(must_fail_as<EngineError::Other>(login_flow_start(server.url(), kAgent)).text, text);
    // One request per row: even the 503 is not tried again. Taking the requests also clears them
    // for the next row.
    EXPECT_EQ(take_requests().size(), 1U);
  }
  server.go_offline();
  must_fail_as<EngineError::Network>(login_flow_start(server.url(), kAgent));
}

TEST_F(LoginFlows, SayWhyAPollFailsWithoutQuotingASecret) {
  const LoginFlow flow{.login = "", .endpoint = server.url() + "/poll", .token = "a1-_.~ +"};
  // The last body breaks off inside the password, so the error may say only that it is not JSON;
  // quoting the body would put the secret in the log.
  const std::tuple<int, const char*, const char*> cases[] = {
      {401, "", "connexion interrompue (réponse 401)"},
      {200, R"({"server":"s","appPassword":"secret"})", "réponse de connexion sans loginName"},
      {200, R"({"appPassword":"secret)",
       "connexion impossible au serveur : la réponse n'est pas un document JSON"},
  };
  for (const auto& [status, body, text] : cases) {
    server.inject({"POST"}, Fault::answer(status, body).after_handling().once());
    EXPECT_EQ(must_fail(login_flow_poll(flow, kAgent)).text(), text);
  }
  const devserver::Request request = server.requests().at(0);
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  // Everything but letters and digits is escaped. The space becomes "%20", and "+" has to become
  // "%2B", since a form reads a bare "+" as a space.
  EXPECT_EQ(request.body, "token=a1%2D%5F%2E%7E%20%2B");
}

std::string elsewhere_than(std::string_view server) {
  return fmt::format("réponse de connexion refusée : elle désigne un autre serveur que {}", server);
}

// The poll and the account go where the login started, or the password would go elsewhere; a
// login started over https says so before anything else.
TEST_F(LoginFlows, NeverLeaveHttpsNorTheServerTheyStartedOn) {
  const auto start = [](const char* server_url, const char* page, const char* endpoint) {
    const std::string body =
        fmt::format(R"({{"login":"{}","poll":{{"endpoint":"{}","token":"t"}}}})", page, endpoint);
    return dav::read_login_flow(must(dav::JsonAnswer::parse(body)), server_url);
  };
  EXPECT_FALSE(must(start("http://h", "http://h", "http://h")).https_only);
  EXPECT_TRUE(must(start("HTTPS://h/", "https://h", "Https://H:443/sous/poll")).https_only);
  // Over http the page may be on another host; only the poll's endpoint is held to the server. The
  // address is kept as it was given, port and path included.
  EXPECT_EQ(must(start("http://h:80/a", "http://page", "http://H/b")).server, "http://h:80/a");

  const std::tuple<const char*, const char*, const char*, std::string> refused[] = {
      {"https://h", "http://h/https://", "https://h", kInsecure},
      {"https://h", "https://h", "http://h", kInsecure},
      {"http://h", "http://h", "https://h", elsewhere_than("http://h")},
      {"http://h", "http://h", "http://h:8080", elsewhere_than("http://h")},
      {"http://h:8080", "http://h", "http://h", elsewhere_than("http://h:8080")},
      {"http://h//", "http://h", "http://h.example/poll", elsewhere_than("http://h")},
      {"http://127.0.0.1", "http://h", "http://127.0.0.1.example",
       elsewhere_than("http://127.0.0.1")},
      {"http://h", "http://h", "http://autre@h", elsewhere_than("http://h")},
      {"http://h", "http://h", "poll", elsewhere_than("http://h")},
  };
  for (const auto& [server_url, page, endpoint, text] : refused) {
    SCOPED_TRACE(endpoint);
    EXPECT_EQ(must_fail_as<EngineError::Other>(start(server_url, page, endpoint)).text, text);
  }

  LoginFlow flow = must(login_flow_start(server.url(), kAgent));
  ASSERT_TRUE(server.grant_login());
  std::string same_server_by_name = server.url();
  same_server_by_name.replace(same_server_by_name.find("127.0.0.1"), 9, "localhost");
  answer(
      {"POST"}, 200,
      fmt::format(R"({{"server":"{}","loginName":"l","appPassword":"p"}})", same_server_by_name));
  EXPECT_EQ(must_fail_as<EngineError::Other>(login_flow_poll(flow, kAgent)).text,
            elsewhere_than(server.url()));

  server.clear_faults();
  // With the server's own answers back, its address matches again but is plain http, so the flag
  // alone makes the poll fail.
  flow.https_only = true;
  EXPECT_EQ(must_fail_as<EngineError::Other>(login_flow_poll(flow, kAgent)).text, kInsecure);
}

}  // namespace
}  // namespace nimbrale
