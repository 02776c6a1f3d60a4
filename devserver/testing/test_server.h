#pragma once

#include "devserver/src/server.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::devserver {

/// A server that is online from the start, with its data in a temporary folder of its own.
/// Link `devserver_testing`.
///
///   devserver::TestServer server;
///   server.device().put("Docs/a.txt", "bonjour");
///   const devserver::Access access = server.access();
class TestServer : private TempDir, public Server {
 public:
  explicit TestServer(const ServerOptions& options = {});
};

}  // namespace nimbrale::devserver
