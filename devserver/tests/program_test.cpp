/*
 * Runs the built program as a child process beside the fixture's own server, and checks that it
 * serves the address it prints and does not hold on to the other server's port.
 */
#include "base/src/text.h"
#include "devserver/tests/server_test.h"
#include "platform/src/system/file.h"
#include "platform/testing/child_process.h"

namespace nimbrale::devserver {
namespace {

class Program : public ServerTest {
 protected:
  // Waits for the line break, since the file may be read while the address is only partly written.
  std::string printed_address() {
    std::string text;
    EXPECT_TRUE(eventually([&] {
      text = must(platform::read_file(output_));
      return text.ends_with('\n');
    }));
    return std::string(trim(text, "\r\n"));
  }

  // The order matters: each member uses the ones above it, and the child goes before its folder.
  TempDir folder_;
  platform::Path output_ = folder_.path() / "output";
  platform::test::ChildProcess program_{platform::test::built_program("nimbrale-devserver"),
                                        {"--data", (folder_.path() / "data").bytes()},
                                        output_};
};

TEST_F(Program, ServesTheAddressThatItPrints) {
  EXPECT_EQ(send("POST", printed_address() + "/index.php/login/v2").status, 200);
}

TEST_F(Program, AsAChildDoesNotKeepTheTestsOwnServerListening) {
  // Called only to wait until the child is running.
  printed_address();
  server_.go_offline();
  platform::HttpRequest probe = request("PROPFIND", file(""));
  probe.time_limit = std::chrono::seconds(30);
  EXPECT_EQ(must_fail(client_->send(probe)).kind, platform::HttpError::Kind::Transport);
  must(server_.go_online());
  EXPECT_EQ(send("PROPFIND", file("")).status, 207);
}

}  // namespace
}  // namespace nimbrale::devserver
