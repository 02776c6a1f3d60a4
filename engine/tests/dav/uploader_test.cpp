/*
 * Checks uploads against the test server, both in one request and in chunks that a later call can
 * resume. A source carries the path, a way to open it, the size, time and digest taken beforehand,
 * and the bytes sent must match that announcement. Chunks are put one by one in a folder named by
 * the upload id, then a MOVE of .file turns them into the target. Until that MOVE the target does
 * not appear, which is what allows stopping and resuming.
 */
#include "engine/src/dav/file_body.h"
#include "engine/tests/dav/cloud_test.h"

namespace nimbrale {
namespace {

/// The headers that the client chose, without those of the transport.
devserver::Headers own_headers(const devserver::Request& request) {
  // Works on a copy because the recorded request is constant. Order is kept, and callers compare
  // it.
  devserver::Headers headers = request.headers;
  std::erase_if(headers, [](const auto& header) {
    const std::string& name = header.first;
    return !name.starts_with("X-") && !name.starts_with("OC-") && name != "Destination" &&
           name != "Overwrite";
  });
  return headers;
}

class Uploads : public CloudTest {
 protected:
  // The space and the accent in the name make the encoded address differ from the plain name.
  // Progress is cleared first so that it describes a single call.
  EngineResult<UploadResult> upload_in_tens(const UploadSource& source,
                                            const std::stop_token& stop = {}) {
    progress.clear();
    return client.upload_chunked("é f", source, {"id", 10}, stop,
                                 [&](std::uint64_t bytes) { progress.push_back(bytes); });
  }

  std::vector<std::uint64_t> progress;
};

TEST_F(Uploads, SendAWholeFileThatTheServerConfirms) {
  // Size 0 checks that an empty file is still sent, with its time and digest.
  for (const std::size_t size : {0, 300'000}) {
    const std::string content = varied_content(size);
    const UploadSource source = source_of(content);
    const UploadResult result = must(client.upload("é f", source));

    EXPECT_EQ(remote.read("é f"), content);
    EXPECT_THAT(own_headers(server.requests({"PUT"}).back()),
                ElementsAre(Pair("X-OC-Mtime", "1600000000"),
                            Pair("OC-Checksum", "SHA256:" + source.sha256)));
    EXPECT_EQ(result.etag, must(client.list_children(""))->at("é f").etag);
    // The first eight characters of the returned id hold the file's number, padded to a fixed
    // width. The rest is not compared.
    EXPECT_EQ(std::stoull(result.fileid.substr(0, 8)), remote.stat("é f")->id);
    EXPECT_EQ(must(client.server_checksum("é f")), source.sha256);
    // Changing the stored bytes must change the checksum, which shows that it is computed from the
    // content and not repeated from the upload's header.
    remote.corrupt("é f");
    EXPECT_NE(must(client.server_checksum("é f")), source.sha256);
  }
}

TEST_F(Uploads, ResumeWhereTheyWereInterrupted) {
  // 45 bytes in tens make five chunks, the last of 5 bytes. The fourth is cut, so three are stored
  // and progress ends at 30.
  const std::string content = varied_content(45);
  const UploadSource source = source_of(content);
  server.inject({"PUT", "id/4"}, Fault::cut());
  must_fail_as<EngineError::Network>(upload_in_tens(source));
  EXPECT_THAT(progress, ElementsAre(10, 20, 30));
  EXPECT_FALSE(remote.exists("é f"));

  server.clear_faults();
  server.clear_requests();
  // Created after the first run, so that it captures the resumed run alone.
  const LogCapture resumed;
  EXPECT_FALSE(must(upload_in_tens(source)).etag.empty());

  const std::string target = client.file_url("é f");
  EXPECT_THAT(own_headers(server.requests({"PUT"}).at(0)),
              ElementsAre(Pair("Destination", target), Pair("OC-Total-Length", "45")));
  EXPECT_THAT(own_headers(server.requests({"MOVE"}).at(0)),
              ElementsAre(Pair("Destination", target), Pair("Overwrite", "T"),
                          Pair("OC-Total-Length", "45"), Pair("X-OC-Mtime", "1600000000"),
                          Pair("OC-Checksum", "SHA256:" + source.sha256)));
  // The second PROPFIND appears here because the upload folder exists. A fresh upload goes from
  // one PROPFIND to MKCOL instead.
  EXPECT_THAT(take_requests(),
              ElementsAre("PROPFIND id", "PROPFIND id", "PUT 4", "PUT 5", "MOVE .file"));
  // Chunks found on the server count as progress too, so the total still reaches 45.
  EXPECT_THAT(progress, ElementsAre(10, 20, 30, 40, 45));
  EXPECT_THAT(resumed.lines(),
              testing::IsSupersetOf(
                  {"INFO nimbrale_sync::dav: é f : morceau 3/5 déjà sur le serveur, repris",
                   "INFO nimbrale_sync::dav: é f : morceau 4/5 envoyé"}));
  EXPECT_EQ(remote.read("é f"), content);
  EXPECT_EQ(must(client.server_checksum("é f")), source.sha256);
}

TEST_F(Uploads, SendAgainAChunkOfTheWrongSize) {
  // The refused MOVE leaves chunks of 10 and 5 bytes behind.
  server.inject({"MOVE"}, Fault::status(423).once());
  EXPECT_EQ(must_fail(upload_in_tens(source_of(varied_content(15)))).text(),
            "MOVE é f : réponse 423");
  server.clear_requests();

  // With 20 bytes the second chunk must hold 10, so the stored 5 do not fit and only that one is
  // sent again. The first is reused, which works because both contents begin with the same ten
  // bytes.
  must(upload_in_tens(source_of(varied_content(20))));
  EXPECT_THAT(server.requests({"PUT"}),
              ElementsAre(testing::Field(&devserver::Request::path, testing::EndsWith("id/2"))));
  EXPECT_EQ(remote.read("é f"), varied_content(20));
}

TEST_F(Uploads, SendAnEmptyFileAsOneChunk) {
  must(upload_in_tens(source_of("")));
  EXPECT_EQ(server.requests({"MKCOL"}).at(0).header("Destination"), client.file_url("é f"));
  // An empty file still needs one chunk of zero bytes.
  EXPECT_THAT(take_requests(), ElementsAre("PROPFIND id", "MKCOL id", "PUT 1", "MOVE .file"));
  EXPECT_EQ(remote.read("é f"), "");
}

TEST_F(Uploads, StopBetweenChunksAndLeaveThemUntilDeleted) {
  std::stop_source stop;
  // The copied stop source shares its state with the original. The stop is requested once chunk 2
  // is stored, so the client notices it before chunk 3 and two chunks remain.
  server.inject({"PUT", "id/2"},
                Fault::hook([stop](const auto&) mutable { stop.request_stop(); }).after_handling());
  must_fail_as<EngineError::Cancelled>(
      upload_in_tens(source_of(varied_content(30)), stop.get_token()));
  EXPECT_THAT(remote.uploads().at("id"), ElementsAre(Pair("1", 10), Pair("2", 10)));

  must(client.delete_upload("id"));
  EXPECT_THAT(remote.uploads(), IsEmpty());
  // Deleting an upload that is already gone succeeds.
  must(client.delete_upload("id"));
}

TEST_F(Uploads, LeaveOutATimeThatTheServerChokesOn) {
  for (const std::int64_t mtime : {-1, 0, 86'400, 86'401}) {
    // Times up to 86,400 seconds are not sent, and the server then uses its own clock. 86,401 is
    // the first value passed on.
    const std::int64_t stored = mtime == 86'401 ? mtime : TestClock::kStart;
    must(client.upload("whole", source_of("x", mtime)));
    EXPECT_EQ(remote.stat("whole")->mtime, stored);
    must(upload_in_tens(source_of("x", mtime)));
    EXPECT_EQ(remote.stat("é f")->mtime, stored);
  }
}

TEST_F(Uploads, SendTheAnnouncedBytesAfreshAtEachAttempt) {
  const std::string content = varied_content(200'000);
  const UploadSource source = source_of(content);
  // The file grows after its size was taken. Only the announced 200,000 bytes may be sent, or they
  // would not match the digest.
  local.write("source", content + "grown since");
  // The server reads the whole body before answering 503, so the retry works only if the body
  // starts again from its first byte.
  server.inject({"PUT"}, Fault::status(503).after_handling().once());
  must(client.upload("a", source));
  EXPECT_EQ(remote.read("a"), content);
}

TEST_F(Uploads, BlameTheFileAndNotTheNetworkForALocalFailure) {
  UploadSource source = source_of(varied_content(25));
  // The source announces 25 bytes but the file now has 15. Running short is reported as a change
  // of the file.
  local.write("source", varied_content(15));
  must_fail_as<EngineError::ChangedDuringUpload>(client.upload("é f", source));
  must_fail_as<EngineError::ChangedDuringUpload>(upload_in_tens(source));

  // A folder opens, but cannot be read.
  for (const platform::Path& path : {local.path(), local.at("missing")}) {
    source = {path, opening(path), source.size, source.mtime, source.sha256};
    EXPECT_EQ(must_fail_as<EngineError::Io>(client.upload("é f", source)).path, path);
    EXPECT_EQ(must_fail_as<EngineError::Io>(upload_in_tens(source)).path, path);
  }
  EXPECT_FALSE(remote.exists("é f"));
  // No wait and no quota request: a local failure must not be handled as a broken connection.
  EXPECT_THAT(clock.sleeps(), IsEmpty());
  EXPECT_THAT(server.requests({"GET"}), IsEmpty());
}

TEST_F(Uploads, StartOverWhenTheTransportRewinds) {
  std::optional<EngineError> failure;
  const UploadSource source = source_of("0123456789");
  // The body covers 5 bytes from offset 2, that is "23456". Offsets passed to read count from the
  // start of that range, and a read at its end returns fewer bytes than asked.
  const auto body = must(dav::file_body(source.open, source.path, 2, 5)(failure));
  const auto read_at = [&](std::uint64_t offset) {
    std::string buffer(3, ' ');
    return buffer.substr(0, body.read(offset, buffer));
  };
  EXPECT_EQ(read_at(0), "234");
  EXPECT_EQ(read_at(3), "56");
  EXPECT_EQ(read_at(0), "234");
}

TEST_F(Uploads, ReportAFullSpaceWhateverTheirSize) {
  remote.set_quota(0);
  // A small body is sent before the refusal arrives, whereas a large one can still be on its way.
  // Both must give the same error.
  for (const std::size_t size : {10, 8'000'000}) {
    must_fail_as<EngineError::SpaceFull>(client.upload("a", source_of(std::string(size, 'x'))));
  }
}

TEST_F(Uploads, TakeOnlyPlainHeadersFromTheServer) {
  // Header names match in any case and all the quotes are removed. An id with a character outside
  // ASCII is dropped without failing the upload.
  answer({"PUT"}, 200, "", {{"etag", "\"\"abc\"\""}, {"OC-FileId", "12é"}});
  const UploadResult result = must(client.upload("a", source_of("x")));
  EXPECT_EQ(result.etag, "abc");
  EXPECT_EQ(result.fileid, "");

  const auto checksum_from = [&](const char* header) {
    answer({"PATCH"}, 204, "", {{"OC-Checksum", header}});
    return client.server_checksum("a");
  };
  // Everything after the prefix is kept and lowercased, a second checksum included.
  EXPECT_EQ(must(checksum_from("SHA256:AB MD5:C")), "ab md5:c");
  for (const char* header : {"abc", "SHA256:é"}) {
    EXPECT_EQ(must_fail(checksum_from(header)).text(), "empreinte serveur absente pour a");
  }
}

}  // namespace
}  // namespace nimbrale
