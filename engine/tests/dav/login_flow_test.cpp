#include "engine/src/dav/login_answers.h"
#include "engine/tests/dav/cloud_test.h"

namespace nimbrale {
namespace {

using LoginFlows = CloudTest;

constexpr const char* kInsecure = "réponse de connexion non sécurisée : adresse https attendue";

TEST_F(LoginFlows, EndInAClientOnceTheUserConsents) {
  const LoginFlow flow = must(login_flow_start(server.url() + "//", kAgent));
  EXPECT_THAT(flow.login, testing::StartsWith(server.url()));
  EXPECT_FALSE(must(login_flow_poll(flow, kAgent)));

  ASSERT_TRUE(server.grant_login());
  const Credentials credentials = must(login_flow_poll(flow, kAgent)).value();
  EXPECT_EQ(server.requests().at(0).target, "/cloud/index.php/login/v2");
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
  const std::tuple<int, const char*, const char*> cases[] = {
      {503, "", "ce serveur ne propose pas la connexion par navigateur (réponse 503)"},
      {201, R"({"login":1,"poll":{"endpoint":"e","token":"t"}})", "réponse login/v2 sans /login"},
      {200, R"({"login":"l","poll":"p"})", "réponse login/v2 sans /poll/endpoint"},
      {200, R"({"login":"l","poll":{"endpoint":"e"}})", "réponse login/v2 sans /poll/token"},
  };
  for (const auto& [status, body, text] : cases) {
    answer({"POST"}, status, body);
    EXPECT_EQ(must_fail_as<EngineError::Other>(login_flow_start(server.url(), kAgent)).text, text);
    EXPECT_EQ(take_requests().size(), 1U);
  }
  server.go_offline();
  must_fail_as<EngineError::Network>(login_flow_start(server.url(), kAgent));
}

TEST_F(LoginFlows, SayWhyAPollFailsWithoutQuotingASecret) {
  const LoginFlow flow{.login = "", .endpoint = server.url() + "/poll", .token = "a1-_.~ +"};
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
  EXPECT_EQ(request.body, "token=a1%2D%5F%2E%7E%20%2B");
}

TEST_F(LoginFlows, NeverLeaveHttps) {
  const auto start = [](const char* server_url, const char* page, const char* endpoint) {
    const std::string body =
        fmt::format(R"({{"login":"{}","poll":{{"endpoint":"{}","token":"t"}}}})", page, endpoint);
    return dav::read_login_flow(must(dav::JsonAnswer::parse(body)), server_url);
  };
  EXPECT_FALSE(must(start("http://h", "http://h", "http://h")).https_only);
  EXPECT_TRUE(must(start("HTTPS://h", "https://h", "Https://h")).https_only);
  EXPECT_EQ(must_fail(start("https://h", "http://h/https://", "https://h")).text(), kInsecure);
  EXPECT_EQ(must_fail(start("https://h", "https://h", "http://h")).text(), kInsecure);

  LoginFlow flow = must(login_flow_start(server.url(), kAgent));
  flow.https_only = true;
  ASSERT_TRUE(server.grant_login());
  EXPECT_EQ(must_fail_as<EngineError::Other>(login_flow_poll(flow, kAgent)).text, kInsecure);
  answer({"POST"}, 200, R"({"server":"https://h","loginName":"l","appPassword":"p"})");
  EXPECT_EQ(must(login_flow_poll(flow, kAgent))->server, "https://h");
}

}  // namespace
}  // namespace nimbrale
