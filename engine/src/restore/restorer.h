#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/engine.h"
#include "engine/src/restore/targets.h"

namespace nimbrale {

/// Writes one item of the server to the disk, without ever overwriting. Used once.
class Restorer {
 public:
  Restorer(Engine& engine, const Folder& folder, std::string_view rel, const Destination& dest,
           RestoreObserver observer = {});

  /// Refuses an item that has no place on this disk, before anything is asked of the server.
  EngineResult<void> check_name();

  /// Before the server is asked anything: from here on, a restore that is cut or fails has set out
  /// to bring the whole item back.
  EngineResult<void> begin();

  /// The server has no such item, so nothing is on its way back.
  EngineResult<void> nothing_to_bring();

  /// The current copy of a file, or of a folder with all that it holds.
  EngineResult<RestoreReport> restore_item(const DavEntry& item, const std::stop_token& stop);

  /// A previous version, which always gets a name of its own.
  EngineResult<platform::Path> restore_version(const DavEntry& version,
                                               const std::stop_token& stop);

 private:
  EngineResult<void> hold_deletions_of_lost_folder();
  EngineResult<void> expect(const std::vector<std::string>& files);
  EngineResult<void> came_back(const std::string& rel);
  void report_progress(std::string_view rel) const;
  EngineResult<void> restore_tree(const DavEntry& root, const std::stop_token& stop);
  EngineResult<void> restore_entry(std::string_view sub, const DavEntry& entry);
  EngineResult<void> restore_file(const std::string& rel, const DavEntry& entry,
                                  const RestoreTargets::Place& target);
  EngineResult<void> record(const std::string& rel, const DavEntry& entry,
                            const RestoreTargets::Place& placed, bool was_indexed);

  Engine& engine_;
  const Folder& folder_;
  std::string rel_;
  bool in_place_;
  RestoreTargets targets_;
  RestoreObserver observer_;
  RestoreReport report_;
  std::stop_token stop_;        ///< For the downloads.
  std::uint64_t expected_ = 0;  ///< The files that this restore sets out to bring back.
  std::uint64_t handled_ = 0;   ///< Those of them that have come back or had their place taken.
};

}  // namespace nimbrale
