/*
 * Sends requests to the backend in this process if there is one, and otherwise to the service.
 * `exchange` makes that choice, `call` reduces its error to a text, and `state` goes through
 * `call` when the service has to be asked.
 */
#include "app/src/link.h"

#include <nlohmann/json.hpp>

#include "base/src/settings.h"

namespace nimbrale::link {
namespace {

UiState unavailable_state(const App& app, const std::string& error) {
  return {.version = std::string(settings::kVersion),
          .kind = app.kind,
          .computer = app.computer,
          .service_error = error,
          .overall = {.level = "warn", .title = "Service Nimbrale indisponible", .detail = error},
          .now = app.clock.now_unix_secs()};
}

std::string_view web_address(const App& app, std::string_view page) {
  if (page == "support") return settings::kSupportPage;
  if (page == "offre") return settings::kHomePage;
  return app.server;
}

}  // namespace

UiState App::state() const {
  if (Backend* backend = own_backend()) return backend->state();
  // A failed call and an answer that does not read as a state end alike, in a state that carries
  // the error.
  auto state = call(Request::State{}).and_then(read_ui_state);
  return state ? std::move(*state) : unavailable_state(*this, state.error());
}

TextResult<Json> App::call(const Request& request) const {
  return exchange(request).map_error(&ipc::CallError::text);
}

tl::expected<Json, ipc::CallError> App::exchange(const Request& request) const {
  if (Backend* backend = own_backend()) {
    // Sets the text alone: `unanswered` keeps its default, as a refusal from this process is an
    // answer.
    return backend->handle(request).map_error(
        [](std::string text) { return ipc::CallError{std::move(text)}; });
  }
  // An InProcess link must hold a backend: with a null one this line would be reached and std::get
  // would throw.
  return ipc::exchange(std::get<Service>(link).data_dir, request, clock);
}

Backend* App::own_backend() const {
  const auto* in_process = std::get_if<InProcess>(&link);
  return in_process != nullptr ? in_process->backend.get() : nullptr;
}

TextResult<void> open_web(platform::Opener& opener, const App& app, std::string_view page) {
  return opener.open_url(web_address(app, page)).map_error(&platform::SystemError::text);
}

}  // namespace nimbrale::link
