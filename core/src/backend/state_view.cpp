/*
 * Assembles one snapshot of the whole state from the parts. They are read one after another and
 * not under a common lock, so a change in between may show in one field and not yet in another.
 */
#include "core/src/backend/state_view.h"

#include "base/src/settings.h"
#include "core/src/backend/overall.h"

namespace nimbrale {
namespace {

// All that is known of an account before the server has described it.
AccountInfo bare_info(const Account& account) {
  AccountInfo info;
  info.display_name = account.login;
  info.login = account.login;
  return info;
}

}  // namespace

UiState build_state(BackendParts& parts) {
  const BackendContext& context = parts.context;
  const std::optional<Account> account = context.accounts.load();

  UiState state;
  state.version = settings::kVersion;
  state.kind = context.kind;
  state.computer = context.computer;
  state.connected = account.has_value();
  // This single copy serves both the folder views and the overall verdict, which therefore
  // describe the same moment of the engine.
  state.live = context.live.copy();
  if (account) state.folders = parts.cards.folder_views(state.live);

  LoginState login = parts.login.state();
  state.login_url = std::move(login.login_url);
  state.login_error = std::move(login.login_error);

  state.account = parts.check.info();
  // Until the account has been described, its login stands in for the display name.
  if (account && !state.account) state.account = bare_info(*account);

  state.overall = build_overall(state.kind, state.connected, state.live, state.folders);
  state.now = context.clock.now_unix_secs();
  return state;
}

}  // namespace nimbrale
