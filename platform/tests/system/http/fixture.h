#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "devserver/testing/test_server.h"
#include "platform/src/system/http.h"
#include "tests/support/expect.h"

namespace nimbrale::platform {

/// A client, and a server that answers 404 to all but the faults that a test injects.
class HttpTest : public testing::Test {
 protected:
  using Fault = devserver::Fault;
  using Kind = HttpError::Kind;

  [[nodiscard]] HttpRequest request(std::string method, const std::string& target = "/a") const {
    return {.method = std::move(method), .url = server_.url() + target};
  }

  [[nodiscard]] HttpRequest upload(HttpBody body) const {
    return {.method = "PUT", .url = server_.url() + "/a", .body = std::move(body)};
  }

  /// The whole body of the answer.
  HttpResult<std::string> fetch(const HttpRequest& sent) {
    return TRY(client_->send(sent))->read_all();
  }

  [[nodiscard]] devserver::Request last_received() const {
    const auto received = server_.requests();
    return received.at(received.size() - 1);
  }

  devserver::TestServer server_;
  std::unique_ptr<HttpClient> client_ = must(build_http_client("Essai 1.0 (PC-ACCUEIL)"));
};

inline HttpBody zeros(std::uint64_t size) {
  return {size, [](std::uint64_t /*offset*/, std::span<char> buffer) {
            std::fill(buffer.begin(), buffer.end(), '\0');
            return buffer.size();
          }};
}

/// Bytes that do not repeat, so that a piece out of place shows.
inline std::string numbered_text(std::size_t size) {
  std::string text;
  while (text.size() < size) text += std::to_string(text.size()) + ' ';
  text.resize(size);
  return text;
}

}  // namespace nimbrale::platform
