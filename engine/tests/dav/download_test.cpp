#include "engine/src/dav/file_body.h"
#include "engine/src/temporary_name.h"
#include "engine/tests/dav/cloud_test.h"
#include "engine/tests/link_swap.h"
#include "platform/src/system/file_system.h"
#include "platform/testing/disk.h"

namespace nimbrale {
namespace {

using testing::Key;

class Downloads : public CloudTest {
 protected:
  Downloads() { remote.put("a", content); }

  EngineResult<Downloaded> download_to(std::string name,
                                       std::function<std::string()> next_name = {}) {
    return client.download(client.file_url("a"), {.folder = folder,
                                                  .name = std::move(name),
                                                  .mtime = kMtime,
                                                  .next_name = std::move(next_name)});
  }

  const std::string content = varied_content(400'000);
  const platform::Directory folder = must(platform::Directory::open(local.path()));
};

TEST_F(Downloads, GiveADatedFile) {
  const Downloaded file = must(download_to("été"));
  EXPECT_EQ(file.path, local.at("été"));
  EXPECT_EQ(file.name, "été");
  EXPECT_EQ(file.bytes, content.size());
  EXPECT_THAT(local.snapshot(), ElementsAre(Pair("été", content)));
  EXPECT_EQ(must(platform::file_info(file.path)).mtime_ns, kMtime * 1'000'000'000);
}

TEST_F(Downloads, TouchNothingUntilTheServerAgrees) {
  remote.remove("a");
  const auto error = must_fail_as<EngineError::Http>(download_to("f"));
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
  const auto next_name = [&] { return "f" + std::to_string(++number); };
  EXPECT_EQ(must(download_to("f", next_name)).path, local.at("f2"));

  EXPECT_EQ(must_fail_as<EngineError::Io>(download_to("f")).path, local.at("f"));
  EXPECT_THAT(local.snapshot(), ElementsAre(Pair("f", "mine"), Key("f1/"), Pair("f2", content)));
}

TEST_F(Downloads, TakeUpACutBodyWhereItStopped) {
  server.inject({"GET"}, Fault::cut().after_body_bytes(150'000).once());
  EXPECT_EQ(must(download_to("f")).bytes, content.size());
  EXPECT_THAT(local.snapshot(), ElementsAre(Pair("f", content)));

  const auto gets = server.requests({"GET"});
  ASSERT_EQ(gets.size(), 2U);
  EXPECT_EQ(gets[1].header("Range"), "bytes=150000-");
  EXPECT_THAT(gets[1].header("If-Range"), testing::Optional(testing::StartsWith("\"")));
}

// A line that a proxy closes after a fixed time cuts every answer at the same length.
TEST_F(Downloads, GoOnAsLongAsEachCutBringsMore) {
  const std::string large = varied_content(6 << 20);
  remote.put("a", large);
  server.inject({"GET"}, Fault::cut().after_body_bytes(900 << 10));
  EXPECT_EQ(must(download_to("f")).bytes, large.size());
  EXPECT_EQ(local.read("f"), large);
  EXPECT_EQ(server.requests({"GET"}).size(), 7U);
}

// An answer of 200 to a range starts again from 0, and brings nothing new while it is cut before
// the furthest byte so far. Without a bound on such cuts, this would go on for ever; the fault is
// used up after a while only so that a download that never gives up still ends.
TEST_F(Downloads, GiveUpOnAServerThatIgnoresRangesBehindAProxyThatCutsEachAnswer) {
  remote.put("a", varied_content(3 << 20));
  server.inject({"GET"}, Fault::drop_headers({"Range", "If-Range"}));
  server.inject({"GET"}, Fault::cut().after_body_bytes(2 << 20).times(20));
  EXPECT_EQ(must_fail_as<EngineError::Other>(download_to("f")).text,
            "le téléchargement de « f » a été coupé à chaque reprise, sans jamais aller jusqu'au "
            "bout : rien n'a été écrit");
  EXPECT_EQ(server.requests({"GET"}).size(), 6U);
  EXPECT_THAT(local.snapshot(), IsEmpty());
}

// A cache that ignores `If-Range` answers 206 with the new content; without a strong ETag at
// first, nothing would tell it from the old.
TEST_F(Downloads, StartOverRatherThanJoinTwoVersions) {
  const std::string changed(content.size(), 'z');
  for (const Fault& drop :
       {Fault::drop_headers({"If-Range"}), Fault::drop_headers({"ETag"}).once()}) {
    remote.put("a", content);
    server.clear_faults();
    server.clear_requests();
    server.inject({"GET"}, drop);
    server.inject({"GET"}, Fault::hook([&](const auto&) { remote.put("a", changed); })
                               .after_body_bytes(150'000)
                               .once());
    server.inject({"GET"}, Fault::cut().after_body_bytes(150'000).once());

    must(download_to("f"));

    EXPECT_EQ(local.read("f"), changed);
    local.remove("f");
  }
  EXPECT_EQ(server.requests({"GET"}).at(1).header("Range"), std::nullopt);
}

// A range of the former content joined to the new one would be neither.
TEST_F(Downloads, StartOverWhenTheFileChangedSinceTheCut) {
  const std::string changed(300'000, 'z');
  server.inject(
      {"GET"},
      Fault::hook([&](const auto&) { remote.put("a", changed); }).after_body_bytes(150'000).once());
  server.inject({"GET"}, Fault::cut().after_body_bytes(150'000).once());
  EXPECT_EQ(must(download_to("f")).bytes, changed.size());
  EXPECT_THAT(local.snapshot(), ElementsAre(Pair("f", changed)));
}

TEST_F(Downloads, LeaveNothingBehindWhenTheyFail) {
  const Fault cut = Fault::cut().after_body_bytes(10'000);
  server.inject({"GET"}, Fault::cut().after_body_bytes(0));
  must_fail_as<EngineError::Other>(download_to("f"));
  EXPECT_THAT(local.snapshot(), IsEmpty());

  // Cut again after a range has been granted, then refused: what came of both goes too.
  server.clear_faults();
  server.inject({"GET"}, cut.times(2));
  server.inject({"GET"}, Fault::status(500));
  must_fail_as<EngineError::Http>(download_to("f"));
  EXPECT_THAT(local.snapshot(), IsEmpty());

  server.clear_faults();
  must(download_to("f"));
  EXPECT_THAT(local.snapshot(), ElementsAre(Pair("f", content)));
}

// A proxy's or a portal's page, answered 200 in place of the file.
TEST_F(Downloads, RefuseABodyOfAnotherLengthThanTheListedOne) {
  const std::string page = "<html><body>Maintenance en cours</body></html>";
  answer({"GET"}, 200, page);
  const DownloadTarget target{.folder = folder, .name = "f", .size = content.size()};
  EXPECT_EQ(
      must_fail_as<EngineError::Other>(client.download(client.file_url("a"), target)).text,
      fmt::format("Nimbrale a envoyé {} octets au lieu des {} du fichier : rien n'a été écrit",
                  page.size(), content.size()));
  EXPECT_THAT(local.snapshot(), IsEmpty());
}

// In real time, which the system's waits keep. Without a stall limit, the slow body would fail on
// the first limit; it takes twice as long, however fast the machine.
TEST_F(Downloads, LastAsLongAsTheBodyKeepsComingButNoLongerThanItStalls) {
  using namespace std::chrono_literals;
  using std::chrono::steady_clock;
  constexpr int kSize = 150;
  const std::string small = varied_content(kSize);
  remote.put("a", small);
  const DownloadLimits limits{.head = 2s, .stall = 2s};
  DavClient patient = must(DavClient::create(account_on(server), kAgent, clock, limits));
  const auto fetch = [&] {
    return patient.download(patient.file_url("a"),
                            {.folder = folder, .name = "f", .size = small.size()});
  };
  server.inject({"GET"}, Fault::trickle_body(2 * limits.head / kSize + 1ms).once());
  const auto start = steady_clock::now();
  must(fetch());
  EXPECT_GT(steady_clock::now() - start, 2 * limits.head);
  EXPECT_EQ(local.read("f"), small);
  local.remove("f");

  // A stall after new bytes is a cut like any other, taken up where it stopped, however often.
  {
    const auto stalls = server.inject({"GET"}, Fault::stall().after_body_bytes(20));
    must(fetch());
    EXPECT_GT(stalls.hits(), 5);
    EXPECT_EQ(local.read("f"), small);
    local.remove("f");
  }
  server.clear_faults();

  // Only those that bring nothing more end it.
  server.inject({"GET"}, Fault::stall().after_body_bytes(5).once());
  const auto stall = server.inject({"GET"}, Fault::stall().after_body_bytes(0));
  const auto stalled = steady_clock::now();
  EXPECT_EQ(must_fail_as<EngineError::Network>(fetch()).source.kind,
            platform::HttpError::Kind::Timeout);
  EXPECT_GE(steady_clock::now() - stalled, limits.stall - 50ms);
  EXPECT_THAT(local.snapshot(), IsEmpty());
  stall.clear();
}

TEST_F(Downloads, WorkForTheLongestNames) {
  for (const std::size_t spare : {0, 8, 9}) {
    const std::string name(platform::test::kLongestName - spare, 'n');
    must(download_to(name));
    EXPECT_EQ(local.read(name), content);
  }
  EXPECT_EQ(local.snapshot().size(), 3U);
}

// The temporary file takes a name that nothing had, so no file or link of the user's is ever
// written or removed on the way.
TEST_F(Downloads, LeaveWhateverStandsBesideTheTargetAlone) {
  local.write(".f.nbrltmp", "mine");
  local.write("precious", "mine too");
  const bool linked = platform::test::make_link(local.at(".f.nbrltmp.lien"), local.at("precious"));
  std::vector<std::string> temporaries;
  // Looked at as the body is asked again, when the first part of it is on the disk.
  server.inject({"GET"}, Fault::hook([&](const auto&) {
                           for (const auto& [name, body] : local.snapshot()) {
                             if (is_temporary_name(name)) temporaries.push_back(name);
                           }
                         }).skipping(1));
  server.inject({"GET"}, Fault::cut().after_body_bytes(1000).once());

  must(download_to("f"));

  EXPECT_THAT(temporaries, ElementsAre(testing::StartsWith(".f.")));
  EXPECT_EQ(local.read(".f.nbrltmp"), "mine");
  EXPECT_EQ(local.read("precious"), "mine too");
  EXPECT_EQ(local.read("f"), content);
  EXPECT_EQ(local.snapshot().size(), linked ? 4U : 3U);
}

// Whoever can write the folder's parent may put a link in its place at any moment: every file of
// the download, made, moved, dated or removed, stays in the folder that it was given.
TEST_F(Downloads, KeepToTheirFolderWhateverTakesItsPlace) {
  if (!LinkSwap::possible(local)) GTEST_SKIP() << "no links on this system";
  local.mkdir("victime");
  const struct {
    const char* swap_before;
    bool proves_false = false;
    bool starts_over = false;
    bool name_taken = false;
    TempDir::Snapshot left;  ///< In the folder, under its new name.
  } cases[] = {
      // The false copy goes, each of the two times.
      {.swap_before = "remove_file", .proves_false = true},
      // So does the first part when the body starts over.
      {.swap_before = "remove_file", .starts_over = true, .left = {{"f", content}}},
      {.swap_before = "move_without_replacing",
       .name_taken = true,
       .left = {{"f", "à moi"}, {"f 1", content}}},
      {.swap_before = "set_mtime", .left = {{"f", content}}},
  };
  int number = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.swap_before);
    const std::string name = "cible" + std::to_string(++number);
    const std::string moved = name + " déplacée";
    local.mkdir(name);
    if (test.name_taken) local.write(name + "/f", "à moi");
    server.clear_faults();
    if (test.starts_over) {
      server.inject({"GET"}, Fault::drop_headers({"ETag"}).once());
      server.inject({"GET"}, Fault::cut().after_body_bytes(150'000).once());
    }
    const auto folder_given = must(platform::Directory::open(local.at(name)));
    DownloadTarget target{.folder = folder_given, .name = "f", .mtime = kMtime, .next_name = [] {
                            return std::string("f 1");
                          }};
    if (test.proves_false) {
      target.prove = [](platform::File&, const platform::Path&) -> EngineResult<void> {
        return fail(EngineError::Other{"fausse copie"});
      };
    }
    LinkSwap swap(local.at(name), local.at(moved), local.at("victime"));
    swap.before(test.swap_before);

    const auto downloaded = client.download(client.file_url("a"), target);

    ASSERT_TRUE(swap.done());
    EXPECT_THAT(local.snapshot("victime"), IsEmpty());
    EXPECT_EQ(local.snapshot(moved), test.left);
    if (test.proves_false) {
      EXPECT_EQ(must_fail_as<EngineError::Other>(downloaded).text, "fausse copie");
    } else {
      const platform::Path placed = local.at(moved + "/" + must(downloaded).name);
      EXPECT_EQ(must(platform::file_info(placed)).mtime_ns, kMtime * 1'000'000'000);
    }
  }
}

TEST_F(Downloads, EndOnceAskedToStop) {
  std::stop_source stop;
  server.inject(
      {"GET"},
      Fault::hook([&](const auto&) { stop.request_stop(); }).after_body_bytes(150'000).once());
  const DownloadTarget target{.folder = folder, .name = "f", .stop = stop.get_token()};
  must_fail_as<EngineError::Cancelled>(client.download(client.file_url("a"), target));
  EXPECT_THAT(local.snapshot(), IsEmpty());
}

TEST_F(Downloads, BlameTheDiskAndNotTheNetworkWhenItIsFull) {
  const std::optional<platform::Path> full = platform::test::full_disk_file();
  if (!full) GTEST_SKIP() << "no full disk here";
  const dav::Requester requester(must(platform::build_http_client(kAgent)), account_on(server),
                                 clock);
  const dav::Response response = must(requester.send_with_retry(
      {.method = "GET", .url = client.file_url("a"), .label = "a", .success = {200}}));
  platform::File file = must(platform::File::create(*full));
  std::uint64_t written = 0;
  EXPECT_EQ(must_fail_as<EngineError::Io>(dav::save_body(*response, file, *full, written)).path,
            *full);
}

}  // namespace
}  // namespace nimbrale
