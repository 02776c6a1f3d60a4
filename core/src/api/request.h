#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/src/api/json.h"
#include "engine/src/index/rows.h"
#include "platform/src/system/path.h"

namespace nimbrale {

/// One user action. Each alternative converts to it: `backend.handle(Request::Trash{id})`.
/// A `rel` is relative to the protected folder; without a `dest` an item returns to its own place.
struct Request {
  struct State {};
  struct LoginStart {};
  struct LoginCancel {};
  struct Logout {};
  struct Reconnect {};
  struct AddFolder {
    platform::Path path;
  };
  struct RemoveFolder {
    FolderId id;
  };
  struct SyncNow {};
  /// `count` and `revision`: the deletions that the user was shown, as the folder's card gave them.
  /// Another list held since is not agreed to.
  struct ConfirmDeletions {
    FolderId id;
    std::int64_t count;
    std::int64_t revision;
  };
  /// What cut restores left is to be taken, like any other missing file, for deleted. `count` and
  /// `revision`: that list as the folder's card gave it; another one is not given up.
  struct ForgetUnrestored {
    FolderId id;
    std::int64_t count;
    std::int64_t revision;
  };
  struct RestartEngine {};
  struct ListRemote {
    FolderId id;
    std::string rel;
  };
  struct Restore {
    FolderId id;
    std::string rel;
    std::optional<platform::Path> dest;
  };
  struct Versions {
    FolderId id;
    std::string rel;
  };
  struct RestoreVersion {
    FolderId id;
    std::string rel;
    std::string version;
    std::optional<platform::Path> dest;
  };
  struct Trash {
    FolderId id;
  };
  struct Undelete {
    FolderId id;
    std::string item;
    std::string rel;  ///< Only tells which folder to open afterwards.
    std::optional<platform::Path> dest;
  };

  using Action =
      std::variant<State, LoginStart, LoginCancel, Logout, Reconnect, AddFolder, RemoveFolder,
                   SyncNow, ConfirmDeletions, ForgetUnrestored, RestartEngine, ListRemote, Restore,
                   Versions, RestoreVersion, Trash, Undelete>;

  Request() = default;
  template <class Case, class = std::enable_if_t<std::is_constructible_v<Action, Case>>>
  Request(Case chosen) : action(std::move(chosen)) {}

  template <class Case>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<Case>(action);
  }

  Action action;
};

/// An object tagged by its member "cmd". Fails for a path that is not valid Unicode.
TextResult<Json> request_value(const Request& request);
TextResult<Request> read_request(const Json& value);

}  // namespace nimbrale
