#include "platform/testing/scoped_env.h"
#include "platform/tests/system/http/fixture.h"

namespace nimbrale::platform {
namespace {

using HttpProxy = HttpTest;

// A proxy is given the whole URL; a server, only its path.
TEST_F(HttpProxy, IsUsedExceptForLoopback) {
  const test::ScopedEnv proxy("http_proxy", server_.url());
  const test::ScopedEnv no_exception("no_proxy", "other.example");

  must(fetch({"GET", "http://cloud.example:81/a"}));
  EXPECT_EQ(last_received().target, "http://cloud.example:81/a");
  must(fetch(request("GET")));
  EXPECT_EQ(last_received().target, "/a");
}

}  // namespace
}  // namespace nimbrale::platform
