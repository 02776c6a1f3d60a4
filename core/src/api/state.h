#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/api/json.h"
#include "engine/src/dav/account_info.h"
#include "engine/src/index/rows.h"
#include "platform/src/system/path.h"

// All that the user is shown. Times are Unix seconds, sizes bytes.
namespace nimbrale {

/// Where the protection runs: in the desktop program or in the service.
enum class Kind { Poste, Serveur };

/// In JSON: "poste", "serveur".
std::string_view kind_text(Kind kind);

/// For people: "Poste", "Serveur".
std::string_view kind_display_name(Kind kind);

/// The verdict in one line.
struct Overall {
  std::string level;  ///< "ok", "sync", "warn" or "off".
  std::string title;
  std::string detail;

  friend bool operator==(const Overall&, const Overall&) = default;
};

/// The item that the engine has in hand.
struct Current {
  std::string action;  ///< "scan", "upload", "delete", "verify" or "restore".
  std::string rel;
  std::uint64_t done = 0;  ///< Bytes; for a restore, files.
  std::uint64_t total = 0;
  std::uint64_t identical = 0;  ///< For a restore: of `done`, the files already there as they were.

  friend bool operator==(const Current&, const Current&) = default;
};

/// What the engine is doing, and what stands in its way.
struct Live {
  bool running = false;
  std::optional<FolderId> busy_folder;
  std::optional<Current> current;
  std::optional<std::int64_t> offline_since;
  std::optional<std::int64_t> retry_at;
  /// The server has asked to be left alone until then.
  std::optional<std::int64_t> wait_until;
  bool auth_lost = false;
  std::optional<std::string> engine_error;  ///< Why the engine could not start.

  /// Why a folder's last pass failed, when neither the network nor the credentials are at fault.
  std::map<FolderId, std::string> failures;

  friend bool operator==(const Live&, const Live&) = default;
};

struct FolderView {
  FolderId id = 0;
  std::string name;
  platform::Path local_path;
  std::string remote_path;
  FolderState state = FolderState::New;
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t error_count = 0;
  std::int64_t unverified_count = 0;  ///< Of `error_count`: sent, but not proved by the check.
  std::vector<FileError> errors;      ///< The first few only.
  std::optional<std::int64_t> last_success_at;
  std::optional<std::int64_t> last_verify_at;
  std::optional<std::string> last_error;
  std::int64_t pending_deletions = 0;
  std::int64_t held_revision = 0;  ///< Tells a confirmation which list of deletions it answers.
  bool busy = false;
  std::optional<std::string> failure;
  bool restoring = false;  ///< A restore writes into the folder.
  /// Files that a restore set out to bring back into the folder and did not: kept on the server.
  std::int64_t unrestored = 0;
  std::int64_t unrestored_revision = 0;  ///< Tells a giving up which list of those it answers.
  std::string unrestored_at;             ///< The folder that holds all of them.

  friend bool operator==(const FolderView&, const FolderView&) = default;
};

struct UiState {
  std::string version;
  Kind kind = Kind::Poste;
  std::string computer;
  std::optional<std::string> service_error;  ///< Set by a desktop program that gets no answer.
  bool connected = false;
  std::optional<AccountInfo> account;
  std::optional<std::string> login_url;
  std::optional<std::string> login_error;
  Overall overall;
  Live live;
  std::vector<FolderView> folders;
  std::int64_t now = 0;

  friend bool operator==(const UiState&, const UiState&) = default;
};

/// Fails for a local path that is not valid Unicode.
TextResult<Json> ui_state_value(const UiState& state);
TextResult<UiState> read_ui_state(const Json& value);

}  // namespace nimbrale
