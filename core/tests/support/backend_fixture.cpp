/*
 * Runs a real backend against a test server, on a clock that moves only when the test moves it.
 * Requests go straight to the backend, or through the local channel once it is open. Waiting means
 * advancing the clock in steps until a condition holds, which lets the backend's timed work go on
 * without real delays.
 */
#include "core/tests/support/backend_fixture.h"

#include <fmt/format.h>

#include "core/src/ipc/client.h"

namespace nimbrale {

BackendFixture::BackendFixture(Kind kind)
    : accounts_(kind, data_dir_),
      backend_(std::make_shared<Backend>(data_dir_, "Accueil", server_.url(), kind, clock_)) {
  dir_.mkdir("data");
}

// The channel closes before the backend that it serves. Both checks allow for a channel that was
// never opened and a backend that a test has already released.
BackendFixture::~BackendFixture() {
  server_.clear_faults();
  if (channel_) channel_->shut_down();
  if (backend_) backend_->shut_down();
}

void BackendFixture::open_channel() { channel_ = must(ipc::start_server(backend_, data_dir_)); }

void BackendFixture::start_watchdog() {
  backend_->start_watchdog();
  watchdog_runs_ = true;
}

TextResult<Json> BackendFixture::ask(const Request& request) {
  return channel_ ? ipc::call(data_dir_, request, system_clock()) : backend_->handle(request);
}

UiState BackendFixture::state() { return must(ask(Request::State{}).and_then(read_ui_state)); }

void BackendFixture::run_until(const std::function<bool()>& condition) {
  const bool reached = eventually([&] {
    const UiState now = backend_->state();
    // Counts the threads expected to sleep: the running ones, one for an open login and one for
    // the watchdog. With 1 running and both others present that makes 3, so with two sleepers the
    // clock stays put. Advancing earlier could skip time that a busy thread has yet to wait for.
    const std::size_t threads = now.live.running + now.login_url.has_value() + watchdog_runs_;
    const bool all_asleep = clock_.sleepers() >= threads;
    if (condition()) return true;
    if (all_asleep) clock_.advance(std::chrono::seconds(2));
    return false;
  });
  if (!reached) {
    throw std::runtime_error(fmt::format("still waiting in {}\n{}",
                                         json_text(must(ask(Request::State{}))),
                                         fmt::join(log_.lines(), "\n")));
  }
}

void BackendFixture::run_until_title(std::string_view wanted) {
  run_until([&] { return title() == wanted; });
}

void BackendFixture::grant_login(std::string_view login) {
  // The backend keeps the callback after this function has returned.
  const auto connected = std::make_shared<std::atomic<bool>>(false);
  backend_->set_on_change([connected] { *connected = true; });
  EXPECT_TRUE(server_.grant_login(login));
  // A refused login sets an error and may never signal a change, so either one ends the wait.
  run_until([&] { return *connected || state().login_error; });
}

void BackendFixture::log_in(std::string_view login) {
  must(ask(Request::LoginStart{}));
  grant_login(login);
}

Account BackendFixture::store_account() {
  const devserver::Access access = server_.access();
  Account account{access.url, access.login, access.app_password, access.user_id};
  must(accounts_.save(account));
  return account;
}

FolderId BackendFixture::protect(std::string_view name) {
  write(fmt::format("{}/a.txt", name), "un");
  must(ask(Request::AddFolder{dir_.at(name)}));
  // The title speaks of all folders, so folders added earlier must be able to reach that state
  // too.
  run_until_title(kAllProtected);
  return state().folders.back().id;
}

void BackendFixture::write(std::string_view rel, std::string_view content) {
  // Dates rise by 10 per write from 10,000 before the clock's start, so the first 1,000 writes are
  // not dated after that start.
  dir_.write(rel, content, last_mtime_ += 10);
}

std::optional<std::string> BackendFixture::copy_of(std::string_view rel, std::string_view login) {
  return server_.device(login).read(fmt::format("Sauvegardes PC/Accueil/{}", rel));
}

Index BackendFixture::index() { return must(open_index(data_dir_ / "state.db", clock_)); }

}  // namespace nimbrale
