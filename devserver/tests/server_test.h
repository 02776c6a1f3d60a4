/*
 * Provides the fixture shared by the server tests: a server under /cloud with a clock the test
 * controls, its store, one user's credentials and an HTTP client. send builds a request signed
 * from access_, performs it and reads the whole answer into a Reply. list and contents_of ask for
 * WebDAV properties and pick them out of the XML.
 */
#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>

#include "base/src/encoding.h"
#include "devserver/testing/test_server.h"
#include "platform/src/system/http.h"
#include "tests/support/expect.h"
#include "tests/support/test_clock.h"

namespace nimbrale::devserver {

// The body has already been read out of response, which is kept for its headers. A default-made
// Reply has no response, so header() must not be called on it.
struct Reply {
  int status = 0;
  std::string body;
  std::unique_ptr<platform::HttpResponse> response;

  [[nodiscard]] std::string header(std::string_view name) const {
    return response->header(name).value_or("");
  }
};

/// A server under a sub-path, and raw requests to it.
class ServerTest : public testing::Test {
 protected:
  using Body = std::optional<std::string>;

  // Only path is encoded, with "/" and "." left alone: "top/R&D" becomes "top/R%26D". user_id must
  // already be in encoded form.
  [[nodiscard]] std::string dav(const std::string& area, const std::string& path) const {
    return access_.url + "/remote.php/dav/" + area + "/" + access_.user_id + "/" +
           percent_encode(path, "/.");
  }
  [[nodiscard]] std::string file(const std::string& path) const { return dav("files", path); }

  [[nodiscard]] platform::HttpRequest request(const std::string& method, const std::string& url,
                                              Headers headers = {}, const Body& body = {}) const {
    headers.emplace_back("Authorization",
                         "Basic " + base64_encode(access_.login + ":" + access_.app_password));
    platform::HttpRequest built{method, url, std::move(headers)};
    // No body and an empty body differ: an empty string still sets one.
    if (body) built.body = platform::HttpBody::from_text(*body);
    return built;
  }

  Reply send(const std::string& method, const std::string& url, Headers headers = {},
             const Body& body = {}) {
    auto response = must(client_->send(request(method, url, std::move(headers), body)));
    std::string text = must(response->read_all());
    // Braced values are evaluated left to right, so the status is read before response is moved
    // away.
    return {response->status(), std::move(text), std::move(response)};
  }

  /// The depth-1 listing, for these property elements.
  std::string list(const std::string& url, const std::string& properties) {
    // Unprefixed properties fall in the DAV: namespace; f: and e: select the other two.
    const std::string body =
        R"(<propfind xmlns="DAV:" xmlns:f="http://devserver.example/ns/files" )"
        R"(xmlns:e="http://devserver.example/ns/extras"><prop>)" +
        properties + "</prop></propfind>";
    const Reply reply = send("PROPFIND", url, {{"Depth", "1"}}, body);
    EXPECT_EQ(reply.status, 207);
    return reply.body;
  }

  // clock_ comes before server_, which holds its address, and so outlives it; device_ and access_
  // are taken from server_ in turn.
  TestClock clock_;
  TestServer server_{{.base_path = "/cloud", .clock = &clock_}};
  Device device_ = server_.device();
  Access access_ = server_.access();
  std::unique_ptr<platform::HttpClient> client_ = must(platform::build_http_client("Essai <1>"));
};

/// The content of each element of that name.
inline std::vector<std::string> contents_of(const std::string& name, const std::string& xml) {
  // Matches only an opening tag without attributes. The search resumes just inside each match, so
  // nested elements of the same name are found too, though the outer content then ends at the
  // first closing tag.
  const std::string open = "<" + name + ">";
  std::vector<std::string> contents;
  for (auto at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
    at += open.size();
    contents.push_back(xml.substr(at, xml.find("</" + name + ">", at) - at));
  }
  return contents;
}

}  // namespace nimbrale::devserver
