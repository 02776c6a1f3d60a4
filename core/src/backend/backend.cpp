/*
 * Passes each call on to the parts, which the constructor builds and holds by shared pointer. The
 * watchdog's thread holds a share too, so the parts can outlive the Backend that started it.
 */
#include "core/src/backend/backend.h"

#include <nlohmann/json.hpp>

#include "core/src/backend/dispatcher.h"
#include "core/src/backend/parts.h"
#include "core/src/backend/state_view.h"
#include "core/src/backend/watchdog.h"

namespace nimbrale {

Backend::Backend(platform::Path data_dir, std::string computer, std::string server, Kind kind,
                 Clock& clock)
    : parts_(std::make_shared<BackendParts>(std::move(data_dir), std::move(computer),
                                            std::move(server), kind, clock)) {
  // Needs the finished shared pointer, which exists only once make_shared has returned; the
  // constructor of the parts could not do this itself.
  parts_->context.workers.set_owner(parts_);
}

Backend::~Backend() { parts_->context.workers.request_stop(); }

void Backend::set_on_change(std::function<void()> callback) {
  parts_->login.set_on_change(std::move(callback));
}

void Backend::start_engine() { parts_->runner.start(); }

void Backend::stop_engine(std::chrono::milliseconds limit) { parts_->runner.stop(limit); }

void Backend::start_watchdog() {
  // The protection does not depend on it.
  (void)parts_->context.workers.start("surveillance-moteur",
                                      [parts = parts_] { watchdog_loop(*parts); });
}

UiState Backend::state() { return build_state(*parts_); }

TextResult<Json> Backend::handle(const Request& request, const std::stop_token& caller_gone) {
  return dispatch(*parts_, request, caller_gone);
}

void Backend::shut_down() {
  // The request must come before the join, which would otherwise wait for loops that nobody has
  // told to end.
  parts_->context.workers.request_stop();
  parts_->context.workers.join();
}

}  // namespace nimbrale
