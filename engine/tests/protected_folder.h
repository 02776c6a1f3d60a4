#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devserver/testing/test_server.h"
#include "engine/src/engine.h"
#include "engine/src/sync/pass_context.h"
#include "engine/src/sync/reports.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"

namespace nimbrale {

/// An engine that protects the local folder "Docs", on a real index and a real server.
class ProtectedFolder : public testing::Test {
 protected:
  ProtectedFolder();

  /// Another engine on the same index, as the dispatcher has.
  Engine open_engine();

  /// The folder's row as it stands now.
  Folder folder();
  std::vector<FileError> file_errors();

  /// Each write gets a later time than the one before.
  void write(const std::string& rel, std::string_view content);
  void write_many(const std::string& prefix, int count);
  void remove(const std::string& rel) { disk.remove(local(rel)); }
  static std::string local(const std::string& rel) { return "Docs/" + rel; }
  static std::string remote(const std::string& rel) { return join_rel(kRemoteRoot, rel); }

  /// These count requests and activities afresh.
  /// `confirmed`: the deletions that the user was shown and agreed to.
  EngineResult<PassReport> try_sync(std::optional<DeletionAnswer> confirmed = std::nullopt);
  EngineResult<VerifyReport> try_verify(std::uint64_t budget = 1'000'000);
  PassReport sync(std::optional<DeletionAnswer> confirmed = std::nullopt) {
    return must(try_sync(confirmed));
  }
  /// The question that the folder asks now, as the window shows it.
  DeletionAnswer question() {
    const Folder now = folder();
    return {now.pending_deletions, now.held_revision};
  }
  /// Agrees to the deletions that the folder asks about.
  PassReport confirm() { return sync(question()); }
  VerifyReport verify(std::uint64_t budget = 1'000'000) { return must(try_verify(budget)); }

  std::size_t requests(const std::string& method = "") const {
    return server.requests({method}).size();
  }

  /// Both in the form of `TempDir::snapshot`, with names in NFC.
  TempDir::Snapshot on_disk() const;
  TempDir::Snapshot on_server() const;

  static constexpr const char* kRemoteRoot = "Sauvegardes PC/PC-01/Docs";

  TestClock clock;
  devserver::TestServer server{{.clock = &clock}};
  devserver::Device cloud = server.device();
  TempDir disk;
  Engine engine = open_engine();
  FolderId id = 0;
  std::stop_source stop;
  std::vector<Activity> activities;

 private:
  PassContext begin_pass();

  std::int64_t last_mtime_ = 1'600'000'000;
};

}  // namespace nimbrale
