#pragma once

#include <functional>
#include <optional>

#include "base/src/guarded.h"
#include "core/src/backend/context.h"
#include "engine/src/engine.h"

namespace nimbrale {

/// The index connection and the cloud client that folder requests share, one request at a time.
/// They are opened at the first need, for the account that is stored then.
class Session {
 public:
  explicit Session(BackendContext& context) : context_(context) {}

  /// Runs `work`, which takes the `Engine&` and gives an `EngineResult`; errors become sentences.
  template <class Work>
  auto run(Work work) -> TextResult<typename std::invoke_result_t<Work, Engine&>::value_type> {
    const auto engine = engine_.access();
    TRY(ensure_open(*engine));
    return work(**engine).map_error([this](const EngineError& error) { return report(error); });
  }

  /// Waits for the running request. No other opens the session before `meanwhile` has returned.
  void close(const std::function<void()>& meanwhile = [] {});

 private:
  TextResult<void> ensure_open(std::optional<Engine>& engine);
  std::string report(const EngineError& error);

  BackendContext& context_;
  Guarded<std::optional<Engine>> engine_;
};

}  // namespace nimbrale
