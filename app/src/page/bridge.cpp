/*
 * Joins the page's script to the commands. The start script defines `window.nimbrale.invoke`,
 * which posts a call as JSON under an id of its own. The message is checked for its source, read
 * into a Call that carries its answer function, and passed to `route_call`. The result travels
 * back under the same id as "ok" or "err", which settles the promise.
 */
#include "app/src/page/bridge.h"

#include <nlohmann/json.hpp>

#include "app/src/configuration.h"
#include "app/src/page/assets.h"
#include "app/src/page/permissions.h"

namespace nimbrale {
namespace {

// A function of the transport.
constexpr char kInstallInvoke[] = R"js((transport) => {
  // A late answer to the document before a reload must not settle a call of this one.
  const prefix = Math.random().toString(36).slice(2);
  const pending = new Map();
  let count = 0;

  transport.listen((text) => {
    const answer = JSON.parse(text);
    const call = pending.get(answer.id);
    pending.delete(answer.id);
    if ("err" in answer) call?.reject(answer.err);
    else call?.resolve(answer.ok);
  });

  const invoke = (command, args = {}) =>
    new Promise((resolve, reject) => {
      const id = `${prefix}-${++count}`;
      transport.post(JSON.stringify({ id, command: String(command), args }));
      pending.set(id, { resolve, reject });
    });
  Object.defineProperty(window, "nimbrale", { value: Object.freeze({ invoke }) });
})js";

// With the slash, or "https://nimbrale.localhost.evil.example" would pass.
bool is_within(const std::string& origin, std::string_view address) {
  return address.starts_with(origin + "/");
}

// The window is held by reference and must outlive the answer, which may come late and from a
// worker thread.
Answer answer_to(platform::Window& window, std::string id) {
  return [&window, id = std::move(id)](const CommandResult& result) {
    // Pairs that begin with a string make nlohmann build an object, not an array. A null result
    // still sends "ok", while the script decides by whether "err" is there.
    const Json reply =
        result ? Json{{"id", id}, {"ok", *result}} : Json{{"id", id}, {"err", result.error()}};
    window.post_message(json_text(reply));
  };
}

TextResult<Call> read_call(platform::Window& window, std::string_view text) {
  Json message = TRY(parse_json(text));
  if (!message.is_object()) return fail("objet attendu");
  // On a Json that can change, [] adds a missing member as null. `read_string` then judges a
  // missing id or command, while missing "args" go on as null, which suits commands that take
  // none.
  std::string id = TRY(read_string(message["id"]));
  std::string command = TRY(read_string(message["command"]));
  return Call{std::move(command), std::move(message["args"]), answer_to(window, std::move(id))};
}

}  // namespace

platform::Page embedded_page(const platform::PageHosting& hosting) {
  // The functions below copy the origin, as they may be called after `hosting` is gone.
  const std::string& origin = hosting.origin;
  return {
      .address = origin + kEntryPage,
      .start_script = fmt::format("({})({});", kInstallInvoke, hosting.transport),
      .on_request =
          [origin](const std::string& address) {
            // "/index.html" after the origin is passed on as it stands; an address outside it
            // becomes an empty target, which yields the entry page.
            return serve_asset(is_within(origin, address) ? address.substr(origin.size()) : "");
          },
      .allows_navigation =
          [origin](const std::string& address) { return is_within(origin, address); },
  };
}

void on_page_message(const Shell& shell, const platform::PageMessage& message) {
  // Messages from another origin are dropped without an answer.
  if (!is_within(shell.desktop.page_hosting().origin, message.source)) return;
  if (const auto call = read_call(shell.window, message.text)) route_call(shell, *call);
}

}  // namespace nimbrale
