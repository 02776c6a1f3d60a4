#pragma once

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/testing/test_server.h"
#include "engine/src/dav/client.h"
#include "engine/src/paths.h"
#include "platform/src/system/sha256.h"
#include "tests/support/expect.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"

namespace nimbrale {

using devserver::Fault;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

inline constexpr const char* kAgent = "Agent de test";
inline constexpr std::int64_t kMtime = 1'600'000'000;

inline Account account_on(devserver::Server& server) {
  const devserver::Access access = server.access();
  return {access.url, access.login, access.app_password, access.user_id};
}

/// Opens the file at `path` whatever it has become, as nothing in the client looks at it.
inline FileOpener opening(const platform::Path& path) {
  return [path] { return io_at(path, platform::File::open_read(path)); };
}

/// Content in which a shifted or repeated stretch shows.
inline std::string varied_content(std::size_t size) {
  std::string content;
  for (int count = 0; content.size() < size; ++count) content += std::to_string(count) + ' ';
  content.resize(size);
  return content;
}

/// The case that the failure must be; otherwise the test ends with the error's text.
template <class Case, class T>
Case must_fail_as(EngineResult<T> result) {
  const EngineError error = must_fail(std::move(result));
  if (!error.is<Case>()) throw std::runtime_error("wrong failure: " + error.text());
  return *error.as<Case>();
}

/// A client and its server, over real HTTP. The server lies under a sub-path, where any confusion
/// between an href and an address shows.
class CloudTest : public testing::Test {
 protected:
  DavClient client_of(const Account& account) {
    return must(DavClient::create(account, kAgent, clock));
  }

  UploadSource source_of(std::string_view content, std::int64_t mtime = kMtime) const {
    local.write("source", content);
    const platform::Path path = local.at("source");
    return {path, opening(path), content.size(), mtime, platform::sha256_hex(content)};
  }

  /// The requests since the last call, each as its method and the last segment of its path.
  std::vector<std::string> take_requests() {
    std::vector<std::string> lines;
    for (const devserver::Request& request : server.requests()) {
      lines.push_back(fmt::format("{} {}", request.method, last_segment(request.path)));
    }
    server.clear_requests();
    return lines;
  }

  /// Answers the matching requests in the server's place, and lifts all earlier faults.
  void answer(devserver::RequestFilter filter, int status, std::string body = "",
              devserver::Headers headers = {}) {
    server.clear_faults();
    server.inject(std::move(filter), Fault::answer(status, std::move(body), std::move(headers)));
  }

  TestClock clock;
  LogCapture log;
  TempDir local;
  devserver::TestServer server{{.base_path = "/cloud", .clock = &clock}};
  devserver::Device remote = server.device();
  DavClient client = client_of(account_on(server));
};

}  // namespace nimbrale
