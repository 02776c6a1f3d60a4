#include <fmt/core.h>

#include "core/tests/support/backend_fixture.h"

namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::Each;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// The most natural folder to protect is the user's whole profile, which holds the program's data.
class OwnData : public BackendFixture {};

TEST_F(OwnData, AFolderThatHoldsItSendsNoneOfItAndSettles) {
  log_in();
  write("Bureau/a.txt", "un");
  must(ask(Request::AddFolder{dir_.path()}));
  run_until_title(kAllProtected);

  std::vector<std::string> sent;
  for (const auto& [rel, content] : server_.device().snapshot("Sauvegardes PC/Accueil")) {
    sent.push_back(rel);
  }
  EXPECT_THAT(sent, Contains(EndsWith("/Bureau/a.txt")));
  EXPECT_THAT(sent, Each(Not(HasSubstr("/data"))));
  const FolderView settled = state().folders.at(0);
  EXPECT_EQ(settled.state, FolderState::Ok);

  // The program goes on writing its log and its index, and no pass follows. The writes are further
  // apart than the wait for changes to settle, so that each would be followed by a pass.
  server_.clear_requests();
  Index index = this->index();
  const Clock::Instant start = clock_.monotonic();
  std::optional<Clock::Instant> written;
  run_until([&] {
    if (!written || clock_.monotonic() - *written >= 10s) {
      written = clock_.monotonic();
      dir_.write("data/service.log", fmt::format("{}", (*written - start).count()));
      must(index.set_folder_verified(settled.id));
    }
    return clock_.monotonic() - start >= 20s;
  });
  EXPECT_THAT(server_.requests(), IsEmpty());
  EXPECT_EQ(state().folders.at(0).last_success_at, settled.last_success_at);
  EXPECT_EQ(state().folders.at(0).state, FolderState::Ok);
}

}  // namespace
}  // namespace nimbrale
