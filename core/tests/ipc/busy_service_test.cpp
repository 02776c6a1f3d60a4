#include <future>

#include "core/src/ipc/records.h"
#include "core/src/ipc/socket.h"
#include "core/tests/support/backend_fixture.h"
#include "platform/src/system/file.h"

namespace nimbrale {
namespace {

using devserver::Fault;
using namespace std::chrono_literals;

constexpr auto kLongEnough = 60s;

// The window gives up on a listing after a while; the cloud may take minutes to answer.
class BusyService : public BackendFixture {
 protected:
  BusyService() {
    log_in();
    docs_ = protect();
    backend_->stop_engine(std::chrono::minutes(1));
    open_channel();
    const auto endpoint =
        must(ipc::read_endpoint(must(platform::read_file(ipc::endpoint_path(data_dir_)))));
    port_ = endpoint.port;
    token_ = endpoint.token;
  }

  /// On a connection of the test's own, which it may close before the answer.
  ipc::Connection send(const Request& request) {
    ipc::Connection caller = must(ipc::Connection::open(port_, kLongEnough));
    must(caller.write_all(must(ipc::envelope_text({token_, request})) + "\n", kLongEnough));
    return caller;
  }

  ipc::Connection ask_for_listing() { return send(Request::ListRemote{docs_, ""}); }

  FolderId docs_;
  std::uint16_t port_ = 0;
  std::string token_;
};

TEST_F(BusyService, AnswersTheStateWhileListingsWaitForAStalledServer) {
  const auto stall = server_.inject({"PROPFIND"}, Fault::stall());
  constexpr int kMost = 32;
  std::vector<ipc::Connection> callers;
  callers.reserve(kMost);
  for (int n = 0; n < kMost; ++n) callers.push_back(ask_for_listing());
  ASSERT_TRUE(stall.wait_for_hits());
  // A listing that has its place waits for the server, and its caller gives up after a while.
  const auto answer_at_once = [&] {
    return ask_for_listing().read_line(std::string::npos, 3s).value_or("");
  };
  const std::string busy = "{\"err\":\"le service Nimbrale est occupé, nouvel essai plus tard\"}\n";
  ASSERT_TRUE(eventually([&] { return answer_at_once() == busy; }));

  for (const Request& quick :
       std::vector<Request>{Request::State{}, Request::SyncNow{}, Request::LoginCancel{}}) {
    EXPECT_TRUE(ask(quick)) << json_text(must(request_value(quick)));
  }
  // Their callers give up; the requests may go on, but no longer keep anyone out.
  callers.clear();
  EXPECT_TRUE(eventually([&] { return answer_at_once().empty(); }));
  stall.clear();
}

// A window that gives up on a restore must not leave the download holding the session, with the
// window's next listing waiting behind it.
TEST_F(BusyService, ARestoreWhoseCallerLeavesEndsAndLeavesNothing) {
  // 200 s of body at its pace.
  server_.device().put("Sauvegardes PC/Accueil/Docs/lent.bin", std::string(20'000, 'x'));
  const auto trickle = server_.inject({"GET", "lent.bin"}, Fault::trickle_body(10ms));
  {
    const ipc::Connection caller = send(Request::Restore{docs_, "lent.bin", dir_.at("D")});
    ASSERT_TRUE(trickle.wait_for_hits());
  }
  auto listing = std::async(std::launch::async, [&] {
    return ask(Request::ListRemote{docs_, ""});
  });
  const bool answered = listing.wait_for(30s) == std::future_status::ready;
  trickle.clear();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(listing.get());
  if (dir_.exists("D")) {
    EXPECT_THAT(dir_.snapshot("D"), testing::IsEmpty());
  }
}

}  // namespace
}  // namespace nimbrale
