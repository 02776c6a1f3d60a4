#include "core/src/backend/account_switch.h"

#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

EngineResult<void> wipe_index(const platform::Path& path, const Clock& clock) {
  const auto removed = platform::remove_file(path);
  if (!removed && removed.error().kind != platform::SystemError::Kind::NotFound) {
    // Somebody has it open. Its journal is part of it, and must stay with it.
    Index index = TRY(open_index(path, clock));
    return index.delete_all_folders();
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    (void)platform::remove_file(platform::Path(path.bytes() + suffix));
  }
  return {};
}

}  // namespace

TextResult<void> AccountSwitch::adopt(const Account& account) {
  const auto former = context_.accounts.load();
  if (former && former->user_id == account.user_id && former->server == account.server) {
    return store(account);
  }
  const EngineRunner::Hold hold(runner_);
  TRY(reset_local_state().map_error(&EngineError::user_message));
  return store(account);
}

void AccountSwitch::logout() {
  const EngineRunner::Hold hold(runner_);
  revoke_password();
  context_.accounts.remove();
  // An index that resists is wiped by the next login, which fails otherwise.
  (void)reset_local_state();
  context_.live.reset();
}

TextResult<void> AccountSwitch::store(const Account& account) {
  TRY(context_.accounts.save(account));
  session_.close();
  return {};
}

void AccountSwitch::revoke_password() {
  const auto account = context_.accounts.load();
  if (!account) return;
  auto client = context_.client(*account);
  if (!client) return;
  if (const auto revoked = client->revoke_app_password(); !revoked) {
    kBackendLog.warn("accès de ce PC non retiré sur Nimbrale : {}", revoked.error().text());
  }
}

EngineResult<void> AccountSwitch::reset_local_state() {
  EngineResult<void> wiped;
  // A connection opened just before the removal would go on showing the removed file.
  session_.close(
      [&] { cards_.close([&] { wiped = wipe_index(context_.index_path(), context_.clock); }); });
  check_.forget();
  return wiped;
}

}  // namespace nimbrale
