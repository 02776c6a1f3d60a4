/*
 * Brings a Server online during construction; TempDir is the first base, so its folder is ready
 * before the Server and outlasts it.
 */
#include "devserver/testing/test_server.h"

#include "tests/support/expect.h"

namespace nimbrale::devserver {

TestServer::TestServer(const ServerOptions& options) : Server(TempDir::path(), options) {
  must(go_online());
}

}  // namespace nimbrale::devserver
