/*
 * Connects to local TLS servers that a script has started, and checks which of them the client
 * trusts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/src/system/http.h"
#include "tests/support/expect.h"

namespace nimbrale::platform {
namespace {

HttpResult<int> status_from(const std::string& peer) {
  // Each peer's port comes in a variable of its own, such as NIMBRALE_TLS_TRUSTED.
  const char* port = std::getenv(("NIMBRALE_TLS_" + peer).c_str());
  if (!port) throw std::runtime_error("this program runs under with_peers.sh");
  const auto client = must(build_http_client("Essai"));
  return TRY(client->send({"GET", std::string("https://localhost:") + port}))->status();
}

TEST(Tls, AcceptsACertificateOfATrustedAuthority) {
  EXPECT_EQ(must(status_from("TRUSTED")), 200);
  // A server may ask for a client certificate; the client has none to give and must still get its
  // answer.
  EXPECT_EQ(must(status_from("ASKS_FOR_CLIENT_CERTIFICATE")), 200);
}

TEST(Tls, RefusesAnUnknownAuthorityAnotherHostsNameAndAnOldProtocol) {
  for (const char* peer : {"UNTRUSTED", "WRONG_NAME", "OLD_PROTOCOL"}) {
    SCOPED_TRACE(peer);
    EXPECT_EQ(must_fail(status_from(peer)).kind, HttpError::Kind::Transport);
  }
}

}  // namespace
}  // namespace nimbrale::platform
