#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/clock.h"
#include "engine/src/dav/client.h"
#include "engine/src/index/index.h"
#include "engine/src/restore/records.h"
#include "platform/src/system/directory.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {

/// The folder that a restore writes into; none to restore in place.
using Destination = std::optional<platform::Path>;

/// What every pass and every folder command works with. For one thread at a time.
struct Engine {
  Engine(DavClient cloud, Index index, std::string computer, Clock& clock)
      : index(std::move(index)),
        cloud(std::move(cloud)),
        computer(std::move(computer)),
        clock(clock) {}

  /// Sends nothing: the first pass makes the remote folder.
  EngineResult<Folder> add_folder(const platform::Path& path,
                                  const std::optional<std::string>& display_name = std::nullopt);

  /// The local files and their copy stay as they are.
  EngineResult<void> remove_folder(FolderId id);

  /// One level of the copy, folders first.
  EngineResult<std::vector<RemoteItem>> list_remote(const Folder& folder, std::string_view rel);

  /// The previous contents of a file, newest first.
  EngineResult<std::vector<VersionItem>> versions(const Folder& folder, std::string_view rel);

  /// What was deleted from this folder, newest first.
  EngineResult<std::vector<TrashItem>> trash(const Folder& folder);

  /// None of these three ever overwrites: when a place is taken, the copy gets a name beside it.
  /// Once `stop` is requested, a download under way ends between two blocks of its body.
  /// In place, what has not come back when one fails or is cut stays recorded in the index, and no
  /// pass deletes it on the server.
  EngineResult<RestoreReport> restore(const Folder& folder, std::string_view rel,
                                      const Destination& dest, const std::stop_token& stop = {},
                                      const RestoreObserver& observer = {});
  EngineResult<platform::Path> restore_version(const Folder& folder, std::string_view rel,
                                               std::string_view version, const Destination& dest,
                                               const std::stop_token& stop = {});
  EngineResult<RestoreReport> undelete(const Folder& folder, std::string_view item,
                                       const Destination& dest, const std::stop_token& stop = {},
                                       const RestoreObserver& observer = {});

  Index index;
  DavClient cloud;
  std::string computer;
  Clock& clock;

  /// Where the program keeps its own data. A protected folder that holds it leaves it out of its
  /// scans and its watch, as it does the system's own folders.
  platform::Path own_folder;

  std::uint64_t chunk_threshold = 10'485'760;  ///< A larger file goes in chunks.
  std::uint64_t chunk_size = 10'485'760;

  /// Deletions wait for the user from this many missing files, when they are more than this share.
  std::uint64_t mass_delete_min = 20;
  double mass_delete_ratio = 0.5;

  bool verify_after_upload = true;

  /// How a restore sees what stands in its way, links not followed. Tests mark a file online-only
  /// through it, which neither of their systems can do.
  std::function<platform::SystemResult<platform::FileInfo>(const platform::Directory& folder,
                                                           std::string_view name)>
      describe_item = [](const platform::Directory& folder, std::string_view name) {
        return folder.child_info(name);
      };
};

}  // namespace nimbrale
