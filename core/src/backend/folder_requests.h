/*
 * Carries out the requests about protected folders by running work on the engine that the session
 * provides. Changes that the background engine should act on are followed by a wake of the runner,
 * and restores into a protected folder are announced to it for as long as they last.
 */
#pragma once

#include <stop_token>
#include <vector>

#include "core/src/api/answers.h"
#include "core/src/api/request.h"
#include "core/src/backend/context.h"
#include "core/src/backend/engine_runner.h"
#include "core/src/backend/session.h"

namespace nimbrale {

/// Protecting a folder, browsing its copy and bringing files back.
class FolderRequests {
 public:
  // Keeps references: all three must outlive this object.
  FolderRequests(BackendContext& context, Session& session, EngineRunner& runner)
      : context_(context), session_(session), runner_(runner) {}

  TextResult<Added> add(const Request::AddFolder& request);
  TextResult<void> remove(const Request::RemoveFolder& request);
  TextResult<void> confirm_deletions(const Request::ConfirmDeletions& request);
  // Fails while a restore writes into the folder, or when the request's count and revision no
  // longer match the list.
  TextResult<void> forget_unrestored(const Request::ForgetUnrestored& request);

  TextResult<std::vector<RemoteItem>> list_remote(const Request::ListRemote& request);
  TextResult<std::vector<VersionItem>> versions(const Request::Versions& request);
  TextResult<std::vector<TrashItem>> trash(const Request::Trash& request);

  /// A restore ends with `Cancelled` once the session is interrupted or `caller_gone` is requested.
  TextResult<Restored> restore(const Request::Restore& request,
                               const std::stop_token& caller_gone = {});
  TextResult<platform::Path> restore_version(const Request::RestoreVersion& request,
                                             const std::stop_token& caller_gone = {});
  TextResult<Restored> undelete(const Request::Undelete& request,
                                const std::stop_token& caller_gone = {});

 private:
  // Refuses the connector's own data folder, also when reached through a link.
  [[nodiscard]] TextResult<void> check_choice(const platform::Path& path) const;

  BackendContext& context_;
  Session& session_;
  EngineRunner& runner_;
};

}  // namespace nimbrale
