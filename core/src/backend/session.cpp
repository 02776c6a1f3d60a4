/*
 * Opens the shared engine at need and closes it without sitting out a long request. A request
 * holds `engine_` while it works, so `close` must ask for the stop through `closing_` before it
 * waits for `engine_`.
 */
#include "core/src/backend/session.h"

namespace nimbrale {

Session::Session(BackendContext& context)
    : context_(context),
      on_shut_down_(context.workers.stop_token(),
                    std::function<void()>([this] { closing_.access()->request_stop(); })) {}

void Session::close(const std::function<void()>& meanwhile) {
  closing_.access()->request_stop();
  const auto engine = engine_.access();
  engine->reset();
  meanwhile();
  // A stop source cannot be reset, so later requests need a new one. Once the backend is stopping
  // it starts out as requested, because the shutdown callback runs only once.
  std::stop_source fresh;
  if (context_.workers.stop_token().stop_requested()) fresh.request_stop();
  *closing_.access() = std::move(fresh);
}

TextResult<void> Session::ensure_open(std::optional<Engine>& engine) {
  if (engine) return {};
  const auto account = context_.accounts.load();
  if (!account) return fail("ce PC n'est pas connecté à Nimbrale");
  Index index = TRY(context_.connect_to_index());
  DavClient client = TRY(context_.client(*account));
  engine.emplace(std::move(client), std::move(index), context_.computer, context_.clock);
  return {};
}

std::string Session::report(const EngineError& error) {
  if (error.is<EngineError::AuthRefused>()) context_.live.mark_auth_lost();
  return error.user_message();
}

}  // namespace nimbrale
