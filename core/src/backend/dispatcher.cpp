/*
 * Carries one user action to the part that performs it and turns the outcome into JSON. std::visit
 * picks the overload for the alternative that the request holds, so a new alternative does not
 * compile until it has one here. Results pass through a conversion by `and_then`, which an error
 * skips; actions with nothing to tell answer with a JSON null.
 */
#include "core/src/backend/dispatcher.h"

#include <nlohmann/json.hpp>

#include "core/src/backend/state_view.h"

namespace nimbrale {
namespace {

using Answer = TextResult<Json>;

struct Dispatcher {
  BackendParts& parts;
  // A reference is enough, as the Dispatcher lives only for the std::visit call in `dispatch`.
  const std::stop_token& caller_gone;

  Answer operator()(const Request::State&) const { return ui_state_value(build_state(parts)); }

  Answer operator()(const Request::LoginStart&) const { return Json(TRY(parts.login.start())); }

  Answer operator()(const Request::LoginCancel&) const {
    parts.login.cancel();
    return Json();
  }

  Answer operator()(const Request::Logout&) const {
    parts.login.log_out();
    return Json();
  }

  // Stops the engine before the login begins, then gives the same answer as LoginStart.
  Answer operator()(const Request::Reconnect&) const {
    parts.runner.stop(EngineRunner::kStopLimit);
    return (*this)(Request::LoginStart());
  }

  Answer operator()(const Request::AddFolder& request) const {
    return parts.folders.add(request).and_then(added_value);
  }

  Answer operator()(const Request::RemoveFolder& request) const {
    // TRY returns the error from here, so the null below is answered only after a successful
    // removal.
    TRY(parts.folders.remove(request));
    return Json();
  }

  Answer operator()(const Request::SyncNow&) const {
    parts.runner.wake();
    return Json();
  }

  Answer operator()(const Request::ConfirmDeletions& request) const {
    TRY(parts.folders.confirm_deletions(request));
    return Json();
  }

  Answer operator()(const Request::ForgetUnrestored& request) const {
    TRY(parts.folders.forget_unrestored(request));
    return Json();
  }

  Answer operator()(const Request::RestartEngine&) const {
    parts.runner.restart();
    return Json();
  }

  Answer operator()(const Request::ListRemote& request) const {
    return parts.folders.list_remote(request).and_then(remote_items_value);
  }

  Answer operator()(const Request::Restore& request) const {
    // The token goes to the three actions that bring files back, Restore, RestoreVersion and
    // Undelete; the others are not told when the caller leaves.
    return parts.folders.restore(request, caller_gone).and_then(restored_value);
  }

  Answer operator()(const Request::Versions& request) const {
    return parts.folders.versions(request).and_then(versions_value);
  }

  Answer operator()(const Request::RestoreVersion& request) const {
    return parts.folders.restore_version(request, caller_gone).and_then(path_value);
  }

  Answer operator()(const Request::Trash& request) const {
    return parts.folders.trash(request).and_then(trash_items_value);
  }

  Answer operator()(const Request::Undelete& request) const {
    return parts.folders.undelete(request, caller_gone).and_then(restored_value);
  }
};

}  // namespace

TextResult<Json> dispatch(BackendParts& parts, const Request& request,
                          const std::stop_token& caller_gone) {
  return std::visit(Dispatcher{parts, caller_gone}, request.action);
}

}  // namespace nimbrale
