#pragma once

#include <string>
#include <utility>

#include "base/src/log.h"
#include "core/src/backend/account_store.h"
#include "core/src/backend/interruptible_clock.h"
#include "core/src/backend/live_state.h"
#include "core/src/backend/workers.h"
#include "engine/src/dav/client.h"
#include "engine/src/index/index.h"

namespace nimbrale {

inline constexpr log::Target kBackendLog{"nimbrale_core::backend"};

/// What all the parts of a backend share.
struct BackendContext {
  BackendContext(platform::Path data_dir, std::string computer, std::string server, Kind kind,
                 Clock& host_clock)
      : data_dir(std::move(data_dir)),
        computer(std::move(computer)),
        server(std::move(server)),
        kind(kind),
        clock(host_clock, workers.stop_token()) {}

  [[nodiscard]] platform::Path index_path() const { return data_dir / "state.db"; }
  [[nodiscard]] std::string user_agent() const { return client_name(computer); }

  /// A connection beside the engine's.
  [[nodiscard]] TextResult<Index> connect_to_index() const {
    return open_index(index_path(), clock).map_error(&EngineError::text);
  }

  /// Asks nothing of the server.
  TextResult<DavClient> client(const Account& account) {
    return DavClient::create(account, user_agent(), clock).map_error(&EngineError::text);
  }

  const platform::Path data_dir;
  const std::string computer;
  const std::string server;  ///< Where a login starts; the account names its own server.
  const Kind kind;

  const AccountStore accounts{kind, data_dir};
  Workers workers;
  InterruptibleClock clock;
  LiveState live;
};

}  // namespace nimbrale
