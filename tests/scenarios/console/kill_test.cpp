/*
 * Checks that a service killed at an awkward moment finishes its work after a restart, without
 * damage or needless repetition. A test has the server stall a chosen request, waits until that
 * request arrives, kills the process and starts it again, often several times over. A last start
 * without a stall must then complete the copy or the restore, which is judged by comparing digests
 * of the disk and of the server, and by the integrity of the index.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <random>
#include <thread>

#include "core/src/ipc/client.h"
#include "devserver/testing/test_server.h"
#include "engine/src/index/database.h"
#include "tests/scenarios/support/digests.h"
#include "tests/scenarios/support/service_process.h"
#include "tests/support/expect.h"

// The service is killed again and again in the middle of its work. The seed picks the requests at
// which the server holds it still for the blow.
namespace nimbrale {
namespace {

using namespace std::chrono_literals;
using devserver::Fault;
using devserver::RequestFilter;
using testing::ElementsAre;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kChunkSize = 10 * kKiB * kKiB;

class Killed : public testing::TestWithParam<int> {
 protected:
  Killed() {
    disk.mkdir("Documents");
    service.log_in(server);
  }

  // Gives 0 to limit - 1, so the limit must not be 0. Each call advances the shared generator: one
  // more draw shifts every later size and stall of the same seed.
  int below(std::size_t limit) { return static_cast<int>(random_() % limit); }

  // Fills eight bytes at a time and cuts the last word to fit: 10 bytes take one whole word and
  // two bytes of the next. A size of 0 gives an empty text, so some test files may be empty.
  std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; at += sizeof(std::uint64_t)) {
      const std::uint64_t word = random_();
      std::memcpy(&bytes[at], &word, std::min(sizeof word, size - at));
    }
    return bytes;
  }

  // Either the request is lost, or it has its effect and only the answer is.
  Fault stall_at_one_of_the_next(std::size_t requests) {
    // With 5 requests, 0 to 4 go through before one is held; with 1, the very next one is.
    const Fault stall = Fault::stall().skipping(below(requests)).once();
    return below(2) == 0 ? stall : stall.after_handling();
  }

  void add_the_folder_and_kill() {
    // Set before the folder is added, so that the first matching request cannot slip past.
    const auto stall = server.inject({.path = "Sauvegardes PC"}, Fault::stall().once());
    folder = service.add_folder(disk.at("Documents"));
    ASSERT_TRUE(stall.wait_for_hits());
    service.kill();
  }

  void start_and_kill_at(const RequestFilter& filter, const Fault& fault) {
    // The stall must be in place before the service starts, for the same reason as when a folder
    // is added.
    const auto stall = server.inject(filter, fault);
    service.start();
    ASSERT_TRUE(stall.wait_for_hits());
    service.kill();
  }

  void expect_a_whole_copy_and_a_sound_index() {
    service.wait_until_protected();
    // The index is opened from this process just below, so the service must be gone by then.
    // Killing it also leaves the database as an abrupt end would.
    service.kill();
    EXPECT_EQ(digests(server.device(), folder.remote_path), digests(disk, "Documents"));

    Database index = must(Database::open(service.data_dir() / "state.db"));
    // The plus turns the lambda into a plain function pointer.
    const auto text = +[](SqlRow& row) { return std::string(row.text()); };
    // SQLite answers with the single row "ok" when it finds no damage.
    EXPECT_THAT(must(index.rows("PRAGMA integrity_check", {}, text)), ElementsAre("ok"));
  }

  // Members are built in this order: the service keeps its data in the temporary directory and is
  // given the server, so both must come before it and outlive it.
  TempDir disk;
  devserver::TestServer server;
  ConsoleService service{disk.at("données"), server};
  FolderView folder;

 private:
  std::mt19937_64 random_{static_cast<std::uint64_t>(GetParam())};
};

TEST_P(Killed, DuringAFirstCopy) {
  constexpr int kFiles = 40;
  for (int n = 0; n < kFiles; ++n) {
    disk.write(fmt::format("Documents/Client {}/pièce {}.pdf", n % 5, n), noise(below(64 * kKiB)));
  }
  add_the_folder_and_kill();
  // Each life needs a matching request still to come, or the wait for the stall fails; the number
  // of files has to leave enough work for all six.
  for (const char* method : {"MKCOL", "PUT", "PATCH", "PUT", "PATCH", "PUT"}) {
    start_and_kill_at({method}, stall_at_one_of_the_next(5));
  }

  service.start();
  EXPECT_EQ(service.wait_until_protected().folders.at(0).files, kFiles);
  expect_a_whole_copy_and_a_sound_index();
}

// A PC that is shut down each evening in the middle of its first copy: each start must go on
// sending, not have the server re-hash all that the earlier ones sent.
TEST_P(Killed, AgainAndAgainDuringAFirstCopyWhichGoesOnWhereItStopped) {
  constexpr int kFiles = 30;
  for (int n = 0; n < kFiles; ++n) {
    disk.write(fmt::format("Documents/Dossier {}/pièce {}.pdf", n, n), noise(below(16 * kKiB)));
  }
  add_the_folder_and_kill();
  std::size_t arrived = 0;
  for (int life = 0; life < 6; ++life) {
    // Two to four requests pass before the stall, so every life adds files and the count must
    // grow. Six lives skip at most 24 requests, fewer than the 30 files, which leaves one to hold
    // each time.
    start_and_kill_at({"PUT"}, Fault::stall().skipping(2 + below(3)).once());
    const std::size_t now = digests(server.device(), folder.remote_path).size();
    EXPECT_GT(now, arrived) << "life " << life;
    arrived = now;
  }

  service.start();
  EXPECT_EQ(service.wait_until_protected().folders.at(0).files, kFiles);
  expect_a_whole_copy_and_a_sound_index();
  // Both counts cover all the lives, so PATCH requests repeated at each start for files already
  // sent would soon outnumber the PUT requests.
  EXPECT_LE(server.requests({"PATCH"}).size(), server.requests({"PUT"}).size());
}

// The copy is on the server, or on its way, before the index says so. Whether the user then
// deletes the file or keeps it, the server ends up holding what the disk does, and a file kept is
// not sent a second time.
TEST_P(Killed, BetweenAnUploadAndItsRecord) {
  disk.write("Documents/a.txt", noise(kKiB));
  folder = service.add_folder(disk.at("Documents"));
  service.wait_until_protected();
  for (const char* method : {"PUT", "PATCH"}) {
    for (const bool deleted : {true, false}) {
      const std::string rel = fmt::format("d/{} {}.txt", method, deleted ? "supprimé" : "gardé");
      SCOPED_TRACE(rel);
      // Killed before the file is written, so that only the next start can discover it and the
      // stall is already waiting.
      service.kill();
      disk.write("Documents/" + rel, noise(kKiB + below(kKiB)));
      const Fault stall = Fault::stall().once();
      // A held PUT always takes effect first, because a lost one would have to be sent again and
      // the test allows no second PUT. For a PATCH either half will do. The comparison needs a
      // std::string, since two char pointers would be compared by address.
      start_and_kill_at({method, rel}, method == std::string("PUT") || below(2) == 0
                                           ? stall.after_handling()
                                           : stall);
      if (deleted) disk.remove("Documents/" + rel);
      // Forgets the upload made before the kill, so the check at the end of the round sees only
      // what the restart sends.
      server.clear_requests();

      // A pass that ends after the restart does so in a later second than the one before it.
      const std::int64_t killed_at = system_clock().now_unix_secs();
      while (system_clock().now_unix_secs() == killed_at) std::this_thread::sleep_for(50ms);
      service.start();
      service.wait_for([&](const UiState& state) {
        // The level alone could still describe the pass before the kill, so a newer success is
        // required too.
        return state.overall.level == "ok" && state.folders.at(0).last_success_at > killed_at;
      });
      EXPECT_EQ(digests(server.device(), folder.remote_path), digests(disk, "Documents"));
      EXPECT_THAT(server.requests({"PUT", rel}), testing::IsEmpty());
    }
  }
  expect_a_whole_copy_and_a_sound_index();
}

TEST_P(Killed, DuringAChunkedUpload) {
  const RequestFilter chunks{"PUT", "/uploads/"};
  // Three full chunks plus 1 byte to 2.5 MiB, which always makes four chunks.
  disk.write("Documents/archive.zip", noise(3 * kChunkSize + 1 + below(kChunkSize / 4)));
  add_the_folder_and_kill();
  start_and_kill_at(chunks, stall_at_one_of_the_next(2));
  start_and_kill_at(chunks, stall_at_one_of_the_next(2));
  // A choice among one request skips none, so the first MOVE is held, either before or after it
  // takes effect.
  start_and_kill_at({"MOVE"}, stall_at_one_of_the_next(1));

  service.start();
  expect_a_whole_copy_and_a_sound_index();
  std::vector<std::string> arrived;
  for (const devserver::Request& put : server.requests(chunks)) {
    if (put.body_size > 0) arrived.push_back(put.path.substr(put.path.rfind('/') + 1));
  }
  // Each chunk appears once and in order: one sent again after a kill would be listed twice.
  EXPECT_THAT(arrived, ElementsAre("1", "2", "3", "4"));
  EXPECT_THAT(server.device().uploads(), testing::IsEmpty());
}

TEST_P(Killed, DuringARestore) {
  folder = service.add_folder(disk.at("Documents"));
  service.wait_until_protected();
  for (int n = 0; n < 12; ++n) {
    // Written straight to the server and absent from the disk, so the restore has twelve files to
    // fetch.
    server.device().put(fmt::format("{}/Plans/étage {}.dwg", folder.remote_path, n),
                        noise(512 * kKiB));
  }
  const Digests originals = digests(server.device(), folder.remote_path);
  const Request restore = Request::Restore{folder.id, "Plans"};
  // An empty file does not count: the kill must come when some of the content, but not all, is on
  // disk.
  const auto is_half_written = [](const auto& item) {
    return !item.second.empty() && item.second.size() < 512 * kKiB;
  };

  for (int round = 0; round < 3; ++round) {
    // Between 200 and 400 KiB of the 512 are sent before the stall, so the file is cut well inside
    // its content. One to three downloads go through before it.
    const Fault in_mid_file = Fault::stall().after_body_bytes(200 * kKiB + below(200 * kKiB));
    const auto stall = server.inject({"GET", ".dwg"}, in_mid_file.skipping(1 + below(3)).once());
    // The call waits for the restore to end, so it runs on a thread of its own while this one
    // kills the service.
    auto answer =
        std::async([&] { return ipc::call(service.data_dir(), restore, system_clock()); });
    const auto has_ended = [&] { return answer.wait_for(0s) == std::future_status::ready; };
    // Also stops waiting when the call has ended, so that an early refusal is shown with its text
    // by the next check.
    EXPECT_TRUE(eventually([&] { return stall.hits() > 0 || has_ended(); }));
    ASSERT_FALSE(has_ended()) << must_fail(answer.get());
    // The server having sent the bytes does not mean that they are on disk yet.
    EXPECT_TRUE(eventually(
        [&] { return std::ranges::any_of(disk.snapshot("Documents"), is_half_written); }));
    service.kill();

    EXPECT_FALSE(answer.get());
    for (const auto& [rel, digest] : digests(disk, "Documents")) {
      // Leftovers under other names are passed over here, but a file that bears its final name
      // must be complete. The comparison after the last restore allows no leftovers either.
      if (!originals.contains(rel)) continue;
      EXPECT_EQ(digest, originals.at(rel)) << rel;
    }
    service.start();
  }

  service.ask(restore);
  EXPECT_EQ(digests(disk, "Documents"), originals);
  expect_a_whole_copy_and_a_sound_index();
}

// The user deletes a folder and restores it at once. Whatever had not come back when the service
// was killed stays on the server, and the card asks no question about it.
TEST_P(Killed, DuringARestoreOfADeletedFolder) {
  for (int n = 0; n < 40; ++n) disk.write(fmt::format("Documents/f{}.txt", n), noise(kKiB));
  for (int n = 0; n < 10; ++n) {
    disk.write(fmt::format("Documents/Clients/c{}.txt", n), noise(64 * kKiB));
  }
  folder = service.add_folder(disk.at("Documents"));
  service.wait_until_protected();
  const Digests originals = digests(disk, "Documents");
  disk.remove("Documents/Clients");
  server.clear_requests();

  const Request restore = Request::Restore{folder.id, "Clients"};
  // One to seven of the ten downloads pass before the stall, so some files are back and others are
  // still missing when the service dies.
  const auto stall =
      server.inject({"GET", "/Clients/c"}, Fault::stall().skipping(1 + below(7)).once());
  auto answer = std::async([&] { return ipc::call(service.data_dir(), restore, system_clock()); });
  ASSERT_TRUE(stall.wait_for_hits());
  service.kill();
  EXPECT_FALSE(answer.get());
  service.start();

  const UiState after = service.wait_for([](const UiState& state) {
    // at(0) throws on an empty list, so the list is checked first. Waiting for a folder that is no
    // longer busy keeps the counts below from being read in mid-pass.
    return !state.folders.empty() && state.folders.at(0).state == FolderState::Partial &&
           !state.folders.at(0).busy;
  });
  EXPECT_GT(after.folders.at(0).unrestored, 0);
  EXPECT_EQ(after.folders.at(0).pending_deletions, 0);
  EXPECT_THAT(server.requests({"DELETE"}), testing::IsEmpty());

  service.ask(restore);
  EXPECT_EQ(service.wait_until_protected().folders.at(0).unrestored, 0);
  EXPECT_EQ(digests(disk, "Documents"), originals);
  // The requests were last cleared before the first restore, so this covers both restores and the
  // restart between them.
  EXPECT_THAT(server.requests({"DELETE"}), testing::IsEmpty());
  expect_a_whole_copy_and_a_sound_index();
}

// Each test above runs once per seed, and a failing seed can be run again with the same draws.
INSTANTIATE_TEST_SUITE_P(Seed, Killed, testing::Values(1, 2, 3));

}  // namespace
}  // namespace nimbrale
