#pragma once

#include "core/src/backend/account_check.h"
#include "core/src/backend/account_switch.h"
#include "core/src/backend/context.h"
#include "core/src/backend/engine_runner.h"
#include "core/src/backend/folder_cards.h"
#include "core/src/backend/folder_requests.h"
#include "core/src/backend/login.h"
#include "core/src/backend/session.h"
#include "core/src/backend/status_report.h"

namespace nimbrale {

/// What a `Backend` is made of; each part knows only those above it.
///
/// Locks that are held together are taken in this order: the login's, the session's, the folder
/// cards', the engine runner's, the live state's.
struct BackendParts {
  BackendParts(platform::Path data_dir, std::string computer, std::string server, Kind kind,
               Clock& clock)
      : context(std::move(data_dir), std::move(computer), std::move(server), kind, clock) {}

  BackendContext context;
  EngineRunner runner{context};
  Session session{context};
  FolderCards cards{context};
  AccountCheck check{context};
  StatusReport report{context};
  FolderRequests folders{context, session, runner};
  AccountSwitch account_switch{context, runner, session, cards, check};
  Login login{context, account_switch, check, runner};
};

}  // namespace nimbrale
