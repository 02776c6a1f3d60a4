#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "base/src/clock.h"
#include "core/src/api/json.h"
#include "core/src/api/request.h"
#include "core/src/api/state.h"
#include "platform/src/system/path.h"

namespace nimbrale {

struct BackendParts;

/// Owns the account, the engine and the state shown to the user. Every member may be called from
/// any thread. Its own threads keep alive what they use, so it may be dropped at any moment.
class Backend {
 public:
  /// Reads nothing and starts nothing. A `Serveur` keeps its account in a sealed file of the data
  /// folder, a `Poste` in the user's credential store. The clock must outlive the threads.
  Backend(platform::Path data_dir, std::string computer, std::string server, Kind kind,
          Clock& clock);
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  /// Tells the threads to end, without waiting for them.
  ~Backend();

  /// Called at the end of each successful login, on the login's thread; it must not call this
  /// function. Once this function has returned, the former callback is not running any more.
  void set_on_change(std::function<void()> callback);

  /// Does nothing without a stored account, or while the engine runs.
  void start_engine();

  /// Waits at most `limit` of real time; a late engine is left to end by itself.
  void stop_engine(std::chrono::milliseconds limit);

  /// From now on, keeps the account's space up to date and reports the status to the server.
  void start_watchdog();

  /// Never fails and never waits for the network.
  [[nodiscard]] UiState state();

  /// Carries out one user action, however long it takes. The error is ready to be shown. Once
  /// `caller_gone` is requested, a restore under way ends, as nobody waits for its answer.
  TextResult<Json> handle(const Request& request, const std::stop_token& caller_gone = {});

  /// Ends every thread for good and waits for them, requests in flight to the server included.
  /// For a host whose clock or data folder is about to go; a process that exits need not.
  void shut_down();

 private:
  std::shared_ptr<BackendParts> parts_;
};

}  // namespace nimbrale
