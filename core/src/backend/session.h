#pragma once

#include <functional>
#include <optional>
#include <stop_token>

#include "base/src/guarded.h"
#include "core/src/backend/context.h"
#include "engine/src/engine.h"

namespace nimbrale {

/// The index connection and the cloud client that folder requests share, one request at a time.
/// They are opened at the first need, for the account that is stored then.
class Session {
 public:
  explicit Session(BackendContext& context);

  /// Runs `work`, which takes the `Engine&` and gives an `EngineResult`; errors become sentences.
  template <class Work>
  auto run(Work work) -> TextResult<typename std::invoke_result_t<Work, Engine&>::value_type> {
    const auto engine = engine_.access();
    TRY(ensure_open(*engine));
    return work(**engine).map_error([this](const EngineError& error) { return report(error); });
  }

  /// Ends the running request's long work, such as a download, then waits for it. No other opens
  /// the session before `meanwhile` has returned.
  void close(const std::function<void()>& meanwhile = [] {});

  /// Requested once the backend stops or the session closes; work that may last heeds it.
  [[nodiscard]] std::stop_token interruption() const { return closing_.access()->get_token(); }

 private:
  TextResult<void> ensure_open(std::optional<Engine>& engine);
  std::string report(const EngineError& error);

  BackendContext& context_;
  Guarded<std::stop_source> closing_;
  Guarded<std::optional<Engine>> engine_;
  std::stop_callback<std::function<void()>> on_shut_down_;
};

}  // namespace nimbrale
