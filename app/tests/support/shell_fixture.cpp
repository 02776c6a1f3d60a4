/*
 * Plays both neighbours of the shell: the page, which posts calls and collects their answers, and
 * the backend, which records requests and gives the reply the test chose. The server runs `handle`
 * on another thread than the test, hence the guarded fields between them.
 */
#include "app/tests/support/shell_fixture.h"

#include "app/src/page/bridge.h"

namespace nimbrale {

// The workers finish first, while the service can still answer a request they have under way.
ShellTest::~ShellTest() {
  workers_.join();
  service_.shut_down();
}

ipc::Reply ShellTest::handle(const Request& request) {
  // Recorded before the reply is read: while a test holds `reply_`, the request is already visible
  // and only the answer waits.
  requests_.access()->push_back(must(request_value(request)));
  if (hang_up_) throw std::runtime_error("arrêt du service");
  return reply_.copy();
}

TextResult<Json> ShellTest::invoke(const std::string& command, const Json& arguments) {
  post_call(command, arguments);
  return await_answer(command);
}

void ShellTest::post_call(const std::string& command, const Json& arguments) {
  const Json call{{"id", command}, {"command", command}, {"args", arguments}};
  on_page_message(shell_, {std::string(FakeDesktop::kOrigin) + "/index.html", call.dump()});
}

TextResult<Json> ShellTest::await_answer(const std::string& command) {
  Json answer;
  const auto take_if_ours = [&](const std::string& text) {
    const Json message = Json::parse(text);
    if (message.at("id") == command) answer = message;
    return message.at("id") == command;
  };
  // The number erased serves as the condition: 0 means that the answer has not come yet.
  EXPECT_TRUE(eventually([&] { return std::erase_if(*desktop_.messages.access(), take_if_ours); }));
  if (answer.contains("err")) return fail(answer["err"].get<std::string>());
  return answer.at("ok");
}

}  // namespace nimbrale
