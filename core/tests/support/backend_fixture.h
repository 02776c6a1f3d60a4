#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/src/backend/account_store.h"
#include "core/src/backend/backend.h"
#include "core/src/ipc/server.h"
#include "core/tests/support/plain_text.h"
#include "devserver/testing/test_server.h"
#include "engine/src/index/index.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/expect.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"

namespace nimbrale {

inline constexpr std::string_view kAllProtected = "Tous vos dossiers sont protégés";

/// The backend of the computer "Accueil", with its data in "data", a server and a clock.
class BackendFixture : public testing::Test {
 protected:
  explicit BackendFixture(Kind kind = Kind::Serveur);
  ~BackendFixture() override;

  /// From now on, requests go through the local channel.
  void open_channel();
  void start_watchdog();

  TextResult<Json> ask(const Request& request);
  UiState state();
  std::string title() { return plain(state().overall.title); }

  /// Moves the clock, each time that the backend's threads all sleep, until the condition holds.
  /// Otherwise the test ends.
  void run_until(const std::function<bool()>& condition);
  void run_until_title(std::string_view wanted);

  /// Grants the open login as that user, and waits for it to be over.
  void grant_login(std::string_view login = "");
  void log_in(std::string_view login = "");

  /// As a login in an earlier run would have.
  Account store_account();

  /// Protects a folder of `dir_`, with one file "a.txt" at least, and waits for its first copy.
  FolderId protect(std::string_view name = "Docs");

  /// Writes a file of `dir_`, with a date later than any before.
  void write(std::string_view rel, std::string_view content);

  /// What the server holds for a file of `dir_`.
  std::optional<std::string> copy_of(std::string_view rel, std::string_view login = "");

  /// A connection of the test's own.
  Index index();

  TempDir dir_;
  platform::Path data_dir_ = dir_.at("data");
  platform::test::ScopedEnv keys_{"XDG_DATA_HOME", dir_.at("keys").bytes()};
  LogCapture log_;
  TestClock clock_;
  devserver::TestServer server_;
  AccountStore accounts_;
  std::shared_ptr<Backend> backend_;

 private:
  std::optional<ipc::Server> channel_;
  bool watchdog_runs_ = false;
  std::int64_t last_mtime_ = TestClock::kStart - 10'000;
};

}  // namespace nimbrale
