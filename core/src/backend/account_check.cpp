/*
 * Asks the server about the account when take_turn allows it, then keeps the answer, marks the
 * credentials as lost or logs the failure. The guarded state is held only for short steps and not
 * during the request, so `info` need not wait for the network.
 */
#include "core/src/backend/account_check.h"

namespace nimbrale {
namespace {

constexpr std::int64_t kFreshSecs = 300;
constexpr std::int64_t kRetrySecs = 60;

}  // namespace

void AccountCheck::check_access() {
  if (!take_turn() || context_.live.copy().auth_lost) return;
  const auto account = context_.accounts.load();
  if (!account) return;
  auto client = context_.client(*account);
  if (!client) return;

  auto info = client->account_info();
  // After a logout or a login meanwhile, the answer is about credentials that are gone.
  if (context_.accounts.load() != account) return;
  if (info) {
    remember(std::move(*info));
  } else if (info.error().is<EngineError::AuthRefused>()) {
    kBackendLog.warn("accès refusé par Nimbrale : reconnexion nécessaire");
    context_.live.mark_auth_lost();
  } else {
    kBackendLog.debug("espace du compte non lu : {}", info.error().text());
  }
}

bool AccountCheck::take_turn() {
  const bool space_changed = context_.live.take_space_changed();
  const std::int64_t now = context_.clock.now_unix_secs();
  const auto state = state_.access();
  state->fetched_at = past_or_never(state->fetched_at, now);
  state->last_access_check = past_or_never(state->last_access_check, now);
  const bool stale = !state->info || now - state->fetched_at > kFreshSecs;
  // With an answer and a check both at 1000, the next turn comes at 1301, as 300 seconds is not
  // yet stale. If that request fails, `fetched_at` stays and the next turn comes at 1361. A
  // changed space skips both waits.
  const bool due = space_changed || (stale && now - state->last_access_check >= kRetrySecs);
  // Noted under the same lock as the test, before the request, so that a second thread does not
  // take the same turn.
  if (due) state->last_access_check = now;
  return due;
}

void AccountCheck::remember(AccountInfo info) {
  const std::int64_t now = context_.clock.now_unix_secs();
  const auto state = state_.access();
  state->info = std::move(info);
  state->fetched_at = now;
}

// The time of the last check stays, so the 60 seconds between requests still apply unless the
// space has changed.
void AccountCheck::forget() { state_.access()->info.reset(); }

}  // namespace nimbrale
