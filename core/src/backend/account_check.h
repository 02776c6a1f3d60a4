#pragma once

#include <cstdint>
#include <optional>

#include "base/src/guarded.h"
#include "core/src/backend/context.h"
#include "engine/src/dav/account_info.h"

namespace nimbrale {

/// Keeps what the server last said of the account, and notices when it refuses the credentials.
class AccountCheck {
 public:
  explicit AccountCheck(BackendContext& context) : context_(context) {}

  /// Asks the server, on the calling thread, when what is kept is old or a pass has changed it.
  void check_access();

  void remember(AccountInfo info);
  void forget();

  /// Whatever its age.
  [[nodiscard]] std::optional<AccountInfo> info() const { return state_.access()->info; }

 private:
  struct State {
    std::optional<AccountInfo> info;
    std::int64_t fetched_at = 0;
    std::int64_t last_access_check = 0;
  };

  bool take_turn();

  BackendContext& context_;
  Guarded<State> state_;
};

}  // namespace nimbrale
