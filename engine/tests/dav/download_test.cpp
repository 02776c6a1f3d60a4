#include "engine/src/dav/file_body.h"
#include "engine/tests/dav/cloud_test.h"
#include "platform/src/system/file_system.h"
#include "platform/testing/disk.h"

namespace nimbrale {
namespace {

using testing::Key;

class Downloads : public CloudTest {
 protected:
  Downloads() { remote.put("a", content); }

  EngineResult<Downloaded> download_to(std::string_view rel,
                                       std::function<platform::Path()> next_name = {}) {
    return client.download(client.file_url("a"), {local.at(rel), kMtime, std::move(next_name)});
  }

  const std::string content = varied_content(400'000);
};

TEST_F(Downloads, GiveADatedFileInAFolderMadeForIt) {
  const Downloaded file = must(download_to("x/y/été"));
  EXPECT_EQ(file.path, local.at("x/y/été"));
  EXPECT_EQ(file.bytes, content.size());
  EXPECT_THAT(local.snapshot("x/y"), ElementsAre(Pair("été", content)));
  EXPECT_EQ(must(platform::file_info(file.path)).mtime_ns, kMtime * 1'000'000'000);
}

TEST_F(Downloads, TouchNothingUntilTheServerAgrees) {
  remote.remove("a");
  const auto error = must_fail_as<EngineError::Http>(download_to("x/f"));
  EXPECT_EQ(error.status, 404);
  EXPECT_EQ(error.url, client.file_url("a"));
  EXPECT_THAT(local.snapshot(), IsEmpty());
}

TEST_F(Downloads, NeverReplaceWhatAppearedMeanwhile) {
  server.inject({"GET"}, Fault::hook([&](const auto&) {
                           local.write("f", "mine");
                           local.mkdir("f1");
                         })
                             .after_body_bytes(1000)
                             .once());
  int number = 0;
  const auto next_name = [&] { return local.at("f" + std::to_string(++number)); };
  EXPECT_EQ(must(download_to("f", next_name)).path, local.at("f2"));

  EXPECT_EQ(must_fail_as<EngineError::Io>(download_to("f")).path, local.at("f"));
  EXPECT_THAT(local.snapshot(), ElementsAre(Pair("f", "mine"), Key("f1/"), Pair("f2", content)));
}

TEST_F(Downloads, LeaveNoPartOfAFileUnderItsName) {
  server.inject({"GET"}, Fault::cut().after_body_bytes(200'000).once());
  must_fail_as<EngineError::Network>(download_to("f"));
  EXPECT_THAT(local.snapshot(), ElementsAre(Key(".f.nbrltmp")));

  must(download_to("f"));
  EXPECT_THAT(local.snapshot(), ElementsAre(Pair("f", content)));
}

TEST_F(Downloads, WorkForTheLongestNames) {
  for (const std::size_t spare : {0, 8, 9}) {
    const std::string name(platform::test::kLongestName - spare, 'n');
    must(download_to(name));
    EXPECT_EQ(local.read(name), content);
  }
  EXPECT_EQ(local.snapshot().size(), 3U);
}

TEST_F(Downloads, DoNotWriteThroughALinkAtTheTemporaryName) {
  local.write("precious", "mine");
  if (!platform::test::make_link(local.at(".f.nbrltmp"), local.at("precious"))) {
    GTEST_SKIP() << "no links here";
  }
  must(download_to("f"));
  EXPECT_THAT(local.snapshot(), ElementsAre(Pair("f", content), Pair("precious", "mine")));
}

TEST_F(Downloads, NameTheLocalPathThatIsInTheWay) {
  local.write("file", "");
  EXPECT_EQ(must_fail_as<EngineError::Io>(download_to("file/f")).path, local.at("file"));
  local.mkdir(".f.nbrltmp");
  EXPECT_EQ(must_fail_as<EngineError::Io>(download_to("f")).path, local.at(".f.nbrltmp"));
}

TEST_F(Downloads, BlameTheDiskAndNotTheNetworkWhenItIsFull) {
  const std::optional<platform::Path> full = platform::test::full_disk_file();
  if (!full) GTEST_SKIP() << "no full disk here";
  const dav::Requester requester(must(platform::build_http_client(kAgent)), account_on(server),
                                 clock);
  const dav::Response response = must(requester.send_with_retry(
      {.method = "GET", .url = client.file_url("a"), .label = "a", .success = {200}}));
  platform::File file = must(platform::File::create(*full));
  EXPECT_EQ(must_fail_as<EngineError::Io>(dav::save_body(*response, file, *full)).path, *full);
}

}  // namespace
}  // namespace nimbrale
