#include "engine/tests/link_swap.h"
#include "engine/tests/protected_folder.h"

namespace nimbrale {
namespace {

using devserver::Fault;
using testing::ElementsAre;
using testing::Key;
using testing::Pair;

constexpr std::int64_t kTime = 1'650'000'000;
constexpr std::string_view kMine = "le plan de la maison, à moi";
constexpr char kSecret = '#';

/// A folder of another user, outside the protected one, that a standard user cannot read. Its
/// "plan.txt" has the size and time of the user's own, so that only the content tells them apart,
/// and every byte of it, in any piece of it, shows where it came from.
class SwappedFolder : public ProtectedFolder {
 protected:
  void SetUp() override {
    if (!LinkSwap::possible(disk)) GTEST_SKIP() << "no links on this system";
    disk.write("secret/plan.txt", std::string(kMine.size(), kSecret), kTime);
    disk.write("secret/paie.xlsx", std::string(10, kSecret), kTime);
  }

  /// Whether any byte of the secret folder went to the server, under any name, in any request.
  [[nodiscard]] bool secret_was_sent() const {
    for (const devserver::Request& request : server.requests()) {
      if (request.body.find(kSecret) != std::string::npos) return true;
    }
    for (const auto& [rel, content] : cloud.snapshot()) {
      if (content && content->find(kSecret) != std::string::npos) return true;
    }
    return false;
  }

  // Judged a folder by the scan, then swapped for a link at `operation` on it.
  void swap_during_the_scan(const char* operation) {
    write("a/mien.txt", "à moi");
    sync();
    write("a/nouveau.txt", "à moi aussi");
    LinkSwap swap(disk, local("a"), "secret");
    swap.at(operation);

    const PassReport report = sync();

    EXPECT_TRUE(swap.done());
    EXPECT_FALSE(secret_was_sent());
    EXPECT_EQ(report.deleted, 0U);
    EXPECT_EQ(cloud.read(remote("a/mien.txt")), "à moi");
    EXPECT_THAT(report.errors, ElementsAre(Key(testing::StartsWith("a"))));
  }

  // Swapped after the scan, when the server sees `request`.
  PassReport swap_during_the_upload(devserver::RequestFilter request) {
    engine.chunk_threshold = engine.chunk_size = 10;
    disk.write(local("a/plan.txt"), kMine, kTime);
    const auto swap = [&](const devserver::Request&) {
      LinkSwap(disk, local("a"), "secret").now();
    };
    server.inject(std::move(request), Fault::hook(swap).after_handling().once());

    PassReport report = sync();

    EXPECT_TRUE(disk.exists("Docs/a (avant)"));
    EXPECT_FALSE(secret_was_sent());
    EXPECT_EQ(report.vanished, 0U);
    return report;
  }
};

TEST_F(SwappedFolder, NeverListsWhatALinkPutBeforeTheOpeningOfAJudgedFolderLeadsTo) {
  swap_during_the_scan("open_directory");
}

TEST_F(SwappedFolder, NeverListsWhatALinkPutBeforeTheListingOfAnOpenFolderLeadsTo) {
  swap_during_the_scan("list");
}

TEST_F(SwappedFolder, NeverHashesWhatALinkPutAfterTheScanLeadsTo) {
  const PassReport report = swap_during_the_upload({"MKCOL", "Docs/a"});

  EXPECT_THAT(report.errors,
              ElementsAre(Pair("a/plan.txt", testing::HasSubstr("un lien (raccourci système)"))));
  EXPECT_FALSE(cloud.exists(remote("a/plan.txt")));
}

// The upload goes on through the folder that it opened, which is the one that the scan judged.
TEST_F(SwappedFolder, NeverSendsAChunkOfWhatALinkPutDuringTheUploadLeadsTo) {
  const PassReport report = swap_during_the_upload({"PUT", "nbrl-"});

  EXPECT_EQ(report.uploaded, 1U);
  EXPECT_EQ(cloud.read(remote("a/plan.txt")), kMine);
}

TEST_F(SwappedFolder, RefusesARootSwappedForALinkAndDeletesNothing) {
  write("mien.txt", "à moi");
  sync();
  LinkSwap(disk, "Docs", "secret").now();

  const auto refused = try_sync();

  EXPECT_FALSE(secret_was_sent());
  EXPECT_EQ(requests("DELETE"), 0U);
  EXPECT_THAT(on_server(), ElementsAre(Pair("mien.txt", "à moi")));
  ASSERT_FALSE(refused);
  const std::string message = disk.at("Docs").display() +
                              " passe désormais par un lien (raccourci système) : rien n'est "
                              "envoyé ni supprimé sur Nimbrale tant que le dossier n'est pas "
                              "remis à sa place";
  EXPECT_EQ(refused.error().user_message(), message);
  EXPECT_EQ(folder().state, FolderState::Error);
  EXPECT_EQ(folder().last_error, message);
}

}  // namespace
}  // namespace nimbrale
