/*
 * Checks the client's PROPFIND listings: children of a folder, whole trees, versions and trash.
 * Real content is put on the test server through `remote`, while injected faults and hand-made
 * multistatus documents play a server that misbehaves. A tree is walked with a request for each
 * folder, so several tests turn on what follows the first answer. The client also keeps the XML
 * namespaces it reads in an answer for its later requests, which makes the order of calls matter
 * in the tests about them.
 */
#include <thread>

#include "engine/tests/dav/cloud_test.h"

namespace nimbrale {
namespace {

using testing::Field;
using testing::HasSubstr;
using testing::Key;
using Listings = CloudTest;

// The user's files as the server's hrefs give them, with the sub-path "/cloud" in front.
constexpr const char* kFiles = "/cloud/remote.php/dav/files/camille";

/// Every href that ends in "/" is a folder.
std::string listing_of(const std::vector<std::string>& hrefs, std::string_view declarations = "") {
  // The elements are in no namespace at all, and the client is expected to read them all the same.
  // `declarations` lands in the root element, for the test that teaches namespaces.
  std::string document = fmt::format("<multistatus {}>", declarations);
  for (const std::string& href : hrefs) {
    // An href that starts with "/" is kept as it is, so a case can point outside the user's files;
    // "r/a" goes below kFiles.
    document +=
        fmt::format("<response><href>{}{}</href>{}</response>",
                    href.starts_with('/') ? "" : std::string(kFiles) + '/', href,
                    href.ends_with('/') ? "<resourcetype><collection/></resourcetype>" : "");
  }
  return document + "</multistatus>";
}

// The names hold characters that mean something in a URL or in XML (space, &, %, #, +), so a
// missing or doubled escape changes a key or loses an entry.
TEST_F(Listings, WalkAWholeTree) {
  remote.put("Mes docs/été & 100%/a#1+.txt", "bonjour", {.mtime = kMtime});
  remote.make_folder("Mes docs/vide");
  remote.put("Mes docs 2/other", "");

  // Keys are relative to the folder asked for. "Mes docs 2" begins with the same text as the root
  // and must stay out.
  const RemoteTree tree = must(client.list_remote_tree("Mes docs", {})).value();
  ASSERT_THAT(tree, ElementsAre(Key("vide"), Key("été & 100%"), Key("été & 100%/a#1+.txt")));
  EXPECT_TRUE(tree.at("été & 100%").is_dir);
  // A folder's size is that of its content: the 7 bytes of "bonjour".
  EXPECT_EQ(tree.at("été & 100%").size, 7U);
  const DavEntry& file = tree.at("été & 100%/a#1+.txt");
  EXPECT_FALSE(file.is_dir);
  EXPECT_EQ(file.size, 7U);
  EXPECT_EQ(file.mtime, kMtime);
  EXPECT_EQ(parse_sha256_checksum(file), platform::sha256_hex("bonjour"));

  EXPECT_THAT(must(client.list_children("")).value(),
              ElementsAre(Key("Mes docs"), Key("Mes docs 2")));
  // A folder that exists but is empty gives an empty map, not an absent one, on which value()
  // would throw.
  EXPECT_THAT(must(client.list_children("Mes docs/vide")).value(), IsEmpty());
  EXPECT_EQ(must(client.propfind(client.file_url("Mes docs"), Depth::Item))->size(), 1U);
}

TEST_F(Listings, TellAMissingRootFromAVanishedFolderAndFromAFailure) {
  EXPECT_FALSE(must(client.list_remote_tree("r", {})));

  remote.put("r/sub/a", "");
  answer({"PROPFIND", "r/sub"}, 404);
  EXPECT_THAT(must(client.list_remote_tree("r", {})).value(), ElementsAre(Key("sub")));
  // Both calls keep "sub", which its parent listed, with nothing below it. Only the walk names it
  // as vanished, so only there can it be told from an empty folder.
  const RemoteWalk walk = must(client.walk_remote_tree("r", {})).value();
  EXPECT_THAT(walk.tree, ElementsAre(Key("sub")));
  EXPECT_THAT(walk.vanished, ElementsAre("sub"));

  answer({"PROPFIND", "r/sub"}, 403);
  EXPECT_EQ(must_fail(client.list_remote_tree("r", {})).text(),
            "PROPFIND " + client.file_url("r/sub") + " : réponse 403");
}

TEST_F(Listings, SurveyLeavesOutASubFolderThatFailsOnlyWhileTheRootAnswers) {
  remote.put("r/a/f", "");
  remote.put("r/b/g", "");
  answer({"PROPFIND", "r/a"}, 500);

  const RemoteSurvey survey = must(client.survey_remote_tree("r", {})).value();

  // "a" stays, since the root's listing showed it, but without "a/f". A caller must look at
  // `unreadable` before taking "a" for empty.
  EXPECT_THAT(survey.tree, ElementsAre(Key("a"), Key("b"), Key("b/g")));
  EXPECT_THAT(survey.unreadable, ElementsAre(Key("a")));
  EXPECT_EQ(must_fail(client.list_remote_tree("r", {})).as<EngineError::Http>()->status, 500);

  server.clear_faults();
  // The root is listed once, then everything fails, the root included. The trouble is no longer
  // one folder's, so the survey fails instead of giving a partial tree.
  server.inject({"PROPFIND"}, Fault::status(503).skipping(1));
  EXPECT_EQ(must_fail(client.survey_remote_tree("r", {})).as<EngineError::Http>()->status, 503);
  // A refusal is no fault of the server's.
  server.clear_faults();
  answer({"PROPFIND", "r/a"}, 403);
  EXPECT_EQ(must_fail(client.survey_remote_tree("r", {})).as<EngineError::Http>()->status, 403);
}

TEST_F(Listings, StopBeforeTheNextFolder) {
  remote.put("r/sub/a", "");
  std::stop_source stop;
  // Copies of a stop_source share their state, so the hook's copy stops the token given to the
  // walk. It runs during the first request, before "sub" is asked for.
  server.inject({"PROPFIND"}, Fault::hook([stop](const auto&) mutable { stop.request_stop(); }));
  must_fail_as<EngineError::Cancelled>(client.list_remote_tree("r", stop.get_token()));
  EXPECT_THAT(server.requests({"PROPFIND", "sub"}), IsEmpty());
}

TEST_F(Listings, CannotBeLedOutOfTheRootOrInCircles) {
  // The same answer for both folders: in each, only its own children count.
  answer({"PROPFIND"}, 207,
         listing_of({"r/", "r/./", "r/../", "r/%2e%2E/", "r/../other/", "r2/x/", "rr", "/else/",
                     "r/sub/", "r//sub/", "r/sub/../", "r/sub/f", "r/a%2Fb/", "r/odd%5Cname"}));
  // "%5C" is a backslash, an ordinary character in a name, so that entry stays; "%2F" would put a
  // slash inside a name, so "a%2Fb" goes. "sub/f" comes from the second answer, being no direct
  // child of "r".
  EXPECT_THAT(must(client.list_remote_tree("r", {})).value(),
              ElementsAre(Key("odd\\name"), Key("sub"), Key("sub/f")));
  EXPECT_THAT(take_requests(), ElementsAre("PROPFIND r", "PROPFIND sub"));
}

TEST_F(Listings, NeverTakeABadAnswerForAnEmptyFolder) {
  // No entry for the folder itself, entries under another path, a document cut short, and one that
  // is no multistatus. The first entry ends at character 128, so the cut at 150 falls inside the
  // second one's href, after a folder that looks whole.
  for (const std::string& body :
       {listing_of({}), listing_of({"/proxy/r/", "/proxy/r/a"}),
        listing_of({"r/", "r/a"}).substr(0, 150), std::string("<html/>")}) {
    answer({"PROPFIND"}, 207, body);
    must_fail_as<EngineError::BadResponse>(client.list_remote_tree("r", {}));
  }

  remote.put("r/a", "");
  server.clear_faults();
  server.inject({"PROPFIND"}, Fault::cut().after_body_bytes(200));
  must_fail_as<EngineError::Network>(client.list_remote_tree("r", {}));
  // None of these failures made the client wait on its clock before it reported them.
  EXPECT_THAT(clock.sleeps(), IsEmpty());
}

TEST_F(Listings, LearnTheServersNamespacesOnceAndForAll) {
  // The URI holds a quote, & and <, read here between apostrophes. The next request writes it
  // between double quotes, so all three must be escaped again.
  answer({"PROPFIND"}, 207, listing_of({"r/"}, R"(xmlns:oc='urn:"a"&amp;&lt;' xmlns:nc='urn:n')"));
  must(client.list_children("r"));
  answer({"PROPFIND"}, 207, listing_of({"r/"}, "xmlns:oc='urn:fickle' xmlns:nc='urn:fickle'"));
  must(client.list_children("r"));

  const auto requests = server.requests();
  // Three requests for two calls: the first call asks again with the namespaces just learned, and
  // the other declarations in the later answer change nothing.
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_THAT(requests[0].body, HasSubstr("xmlns:oc=\"urn:nimbrale:"));
  EXPECT_EQ(requests[1].body, R"(<?xml version="1.0"?>
<d:propfind xmlns:d="DAV:" xmlns:oc="urn:&quot;a&quot;&amp;&lt;" xmlns:nc="urn:n"><d:prop>
<d:resourcetype/><d:getcontentlength/><d:getlastmodified/><d:getetag/><oc:fileid/><oc:checksums/><oc:size/>
<d:quota-available-bytes/><nc:trashbin-filename/><nc:trashbin-original-location/><nc:trashbin-deletion-time/>
</d:prop></d:propfind>)");
  EXPECT_EQ(requests[2].body, requests[1].body);
  EXPECT_EQ(requests[2].header("Content-Type"), "application/xml; charset=utf-8");
}

TEST_F(Listings, AreCompleteOnAThreadThatAskedBeforeAnotherLearned) {
  remote.put("a", "");
  const auto stall = server.inject({"PROPFIND"}, Fault::stall().once());
  EngineResult<std::optional<RemoteTree>> overtaken;
  {
    // The slow request leaves with the namespaces known at the start, and the other call learns
    // the real ones meanwhile. The thread is joined at the end of the block, so `overtaken` is
    // complete when read; the stall must be cleared before that, or the join would wait on it.
    const std::jthread slow([&] { overtaken = client.list_children(""); });
    EXPECT_TRUE(stall.wait_for_hits());
    EXPECT_TRUE(client.list_children(""));
    stall.clear();
  }
  // The file id is asked for in a learned namespace, so it shows that the overtaken listing was
  // asked again.
  EXPECT_EQ(must(overtaken)->at("a").fileid, std::to_string(remote.stat("a")->id));
}

TEST_F(Listings, GiveVersionsNewestFirst) {
  remote.put("a", "first", {.mtime = kMtime});
  remote.put("a", "second", {.mtime = kMtime + 10});
  const auto versions = must(client.list_versions(must(client.list_children(""))->at("a").fileid));
  ASSERT_THAT(versions,
              ElementsAre(Field(&DavEntry::mtime, kMtime + 10), Field(&DavEntry::mtime, kMtime)));

  const auto folder = must(platform::Directory::open(local.path()));
  // A version is fetched by the href from its listing, which href_url turns into an address.
  must(client.download(client.href_url(versions[1].href), {.folder = folder, .name = "old"}));
  EXPECT_EQ(local.read("old"), "first");
  EXPECT_THAT(must(client.list_versions("999")), IsEmpty());
}

TEST_F(Listings, GiveTrashItemsThatCanBePutBack) {
  remote.put("d/été 1/a", "content");
  must(client.delete_item("d/été 1"));

  const std::vector<DavEntry> trash = must(client.list_trash());
  ASSERT_EQ(trash.size(), 1U);
  EXPECT_EQ(trash[0].trash_filename, "été 1");
  EXPECT_EQ(trash[0].trash_original_location, "d/été 1");
  EXPECT_EQ(trash[0].trash_deleted_at, TestClock::kStart);

  // The entry itself is what restores the item, content included. Once used it is stale, and a
  // second try ends in a 404 that names the item as the user knew it.
  must(client.restore_trash_item(trash[0]));
  EXPECT_EQ(remote.read("d/été 1/a"), "content");
  EXPECT_THAT(must(client.list_trash()), IsEmpty());
  EXPECT_THAT(must_fail(client.restore_trash_item(trash[0])).text(),
              testing::StartsWith("MOVE été 1 : réponse 404"));
}

}  // namespace
}  // namespace nimbrale
