#pragma once

#include "core/src/backend/account_check.h"
#include "core/src/backend/context.h"
#include "core/src/backend/engine_runner.h"
#include "core/src/backend/folder_cards.h"
#include "core/src/backend/session.h"

namespace nimbrale {

/// Changes which account this computer belongs to. The index tells what one account already holds:
/// handed down to another, it would keep those files from ever being sent.
class AccountSwitch {
 public:
  AccountSwitch(BackendContext& context, EngineRunner& runner, Session& session, FolderCards& cards,
                AccountCheck& check)
      : context_(context), runner_(runner), session_(session), cards_(cards), check_(check) {}

  /// Stores the account. The protected folders stay only when they are known to be its own.
  TextResult<void> adopt(const Account& account);

  /// Always disconnects this computer, whether or not the server can be told.
  void logout();

 private:
  TextResult<void> store(const Account& account);
  void revoke_password();
  EngineResult<void> reset_local_state();

  BackendContext& context_;
  EngineRunner& runner_;
  Session& session_;
  FolderCards& cards_;
  AccountCheck& check_;
};

}  // namespace nimbrale
