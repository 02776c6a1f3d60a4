#pragma once

#include <string_view>
#include <vector>

#include "base/src/guarded.h"
#include "engine/src/dav/requester.h"
#include "engine/src/paths.h"

namespace nimbrale::dav {

/// Makes and deletes folders on the server, and remembers those known to exist.
class RemoteFolders {
 public:
  explicit RemoteFolders(const Requester& requester) : requester_(requester) {}

  EngineResult<void> ensure_dir(std::string_view rel);
  void forget_dir(std::string_view rel);

  /// For when the server says that a folder on the way to `rel` is missing: forgets `rel`, all
  /// below it and each folder above it, and makes again those that are gone.
  EngineResult<void> remake_path(std::string_view rel);

  /// The folders that were known here, were found gone from the server and were made again since
  /// the last call: the highest of each such branch. All that was sent below them is gone too.
  RelSet take_remade();

  EngineResult<void> delete_item(std::string_view rel);

 private:
  void forget_path(std::string_view rel);
  /// `remade`: the folders that this makes are ones that have gone from the server.
  EngineResult<void> ensure_dir(std::string_view rel, bool remade);
  EngineResult<void> create_dir(std::string_view rel, bool remade);
  void note_remade(std::string_view rel);
  EngineResult<Response> send(std::string method, std::string_view rel,
                              std::vector<int> success) const;

  const Requester& requester_;
  Guarded<RelSet> known_dirs_;
  Guarded<RelSet> remade_;
};

}  // namespace nimbrale::dav
