#pragma once

#include <string>

#include "devserver/testing/test_server.h"
#include "engine/src/engine.h"
#include "engine/src/sync/pass_context.h"
#include "engine/src/sync/reports.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::bench {

/// One protected folder with its index and its server.
struct Office {
  static constexpr int kFilesPerFolder = 100;

  explicit Office(bool record_requests = true);

  /// The `rel` of file number `n`, two folders deep.
  static std::string file(int n);

  /// Writes empty files and records them as sent and verified, without the hours that it would
  /// take.
  void pretend_sent(int count);

  [[nodiscard]] Account account();
  [[nodiscard]] PassContext pass();
  PassReport sync();

  devserver::TestServer server;
  TempDir data;
  TempDir files;
  Engine engine;
  Folder folder;
};

}  // namespace nimbrale::bench
