/*
 * Splits URLs into the parts needed to connect, and checks which hosts count as loopback.
 */
#include "platform/src/system/http/address.h"

#include <gtest/gtest.h>

#include <tuple>

#include "tests/support/expect.h"

namespace nimbrale::platform::http {
namespace {

TEST(HttpAddress, TellsWhereToConnectAndWhetherThatIsThisMachine) {
  const std::pair<const char*, Address> cases[] = {
      {"https://cloud.example", {true, "cloud.example", 443, "/", false}},
      {"HTTP://cloud.example:/a?b#c", {false, "cloud.example", 80, "/a?b", false}},
      {"https://localhost.example:8443?a", {true, "localhost.example", 8443, "/?a", false}},
      {"http://127.0.0.1.example/", {false, "127.0.0.1.example", 80, "/", false}},
      {"http://10.0.0.1/", {false, "10.0.0.1", 80, "/", false}},
      {"http://LocalHost/", {false, "LocalHost", 80, "/", true}},
      {"http://127.3.2.1:81/", {false, "127.3.2.1", 81, "/", true}},
      {"http://[::1]:81/", {false, "[::1]", 81, "/", true}},
  };
  const auto members = [](const Address& a) {
    return std::tuple(a.secure, a.host, a.port, a.target, a.loopback);
  };
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(members(must(parse_address(url))), members(expected));
  }
}

}  // namespace
}  // namespace nimbrale::platform::http
