/*
 * Exercises the page's bridge from both sides: the embedded files it is served, and the messages
 * it sends to the shell. Requests go through on_request, messages through on_page_message, and the
 * outcome is read from the server's requests, the desktop's messages and its noted calls. Where
 * nothing should happen, the workers are joined first, so that late work cannot slip past the
 * check.
 */
#include "app/src/page/bridge.h"
#include "app/tests/support/shell_fixture.h"
#include "platform/src/system/file.h"

namespace nimbrale {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

const std::string kOrigin = FakeDesktop::kOrigin;

class Page : public ShellTest {
 protected:
  platform::Page page_ = embedded_page(desktop_.page_hosting());
};

TEST_F(Page, IsServedAsWrittenAndUnderItsPolicy) {
  // The query and the fragment are cut off and %2E is decoded before the lookup. The lookup
  // respects case, so "/APP.JS" is unknown, and an unknown path gets index.html rather than an
  // error.
  const struct {
    const char* target;
    const char* file;
    const char* media_type;
  } cases[] = {
      {"/index.html", "index.html", "text/html"}, {"/app.js?v=1#a", "app.js", "text/javascript"},
      {"/style%2Ecss", "style.css", "text/css"},  {"/logo.svg", "logo.svg", "image/svg+xml"},
      {"/", "index.html", "text/html"},           {"/APP.JS", "index.html", "text/html"},
      {"/../app.js", "index.html", "text/html"},
  };
  for (const auto& asked : cases) {
    SCOPED_TRACE(asked.target);
    const platform::PageResource resource = page_.on_request(kOrigin + asked.target);
    // The embedded bytes are compared with the source file on disk, so a stale or altered copy in
    // the program fails here.
    EXPECT_EQ(resource.bytes, must(read_file(platform::Path(NIMBRALE_UI_FOLDER) / asked.file)));
    EXPECT_EQ(resource.media_type, asked.media_type);
    EXPECT_THAT(resource.headers,
                ElementsAre(Pair("Content-Security-Policy",
                                 "default-src 'self'; style-src 'self' 'unsafe-inline'; "
                                 "img-src 'self' data:; script-src 'self'")));
  }
}

TEST_F(Page, NeitherGoesToNorHearsFromAnotherOrigin) {
  EXPECT_TRUE(page_.allows_navigation(page_.address + "#"));

  // The first three addresses begin with the text of the origin, so a plain prefix comparison
  // would accept them. In the second, what precedes the @ is user information and the host is
  // pirate.example.
  for (const std::string& address :
       {kOrigin + ".pirate.example/", kOrigin + "@pirate.example/", kOrigin + ":8443/",
        "https://pirate.example/" + kOrigin + "/", std::string("http://page.example/"),
        std::string("about:blank"), std::string()}) {
    EXPECT_FALSE(page_.allows_navigation(address)) << address;
    // The message itself is a well-formed call, which leaves the foreign address as the reason for
    // dropping it.
    on_page_message(shell_, {address, R"({"id": "1", "command": "logout", "args": {}})"});
  }
  workers_.join();
  EXPECT_THAT(take_requests(), IsEmpty());
  EXPECT_THAT(desktop_.messages.copy(), IsEmpty());
}

TEST_F(Page, MessagesThatAreNoCallAreDropped) {
  // In turn: text that is not JSON, JSON that is not an object, then a call without its command
  // and one without its id.
  for (const char* text :
       {"", "{", "[]", "7", "null", R"({"id": "1"})", R"({"command": "logout"})"}) {
    on_page_message(shell_, {page_.address, text});
  }
  workers_.join();
  EXPECT_THAT(take_requests(), IsEmpty());
  EXPECT_THAT(desktop_.messages.copy(), IsEmpty());
}

TEST_F(Page, MayReadTheVersionAndTheSizeButUseNoFacility) {
  EXPECT_EQ(must(invoke("app:version")), "0.1.8");
  EXPECT_EQ(must(invoke("window:size")), (Json{{"width", 900}, {"height", 700}}));

  // The refusal must come as an answer to the page, and before the desktop is reached, which the
  // empty take() below confirms.
  for (const std::string name : {"autostart:enable", "dialog:open", "notifier:notify",
                                 "opener:open_path", "window:hide", "app:logout"}) {
    EXPECT_EQ(must_fail(invoke(name)), "Command " + name + " not allowed");
  }
  EXPECT_THAT(desktop_.take(), IsEmpty());
}

}  // namespace
}  // namespace nimbrale
