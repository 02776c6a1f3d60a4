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
  /// below it and each folder above it, so that the next `ensure_dir` asks about them again.
  void forget_path(std::string_view rel);

  EngineResult<void> delete_item(std::string_view rel);

 private:
  EngineResult<void> create_dir(std::string_view rel) const;
  EngineResult<Response> send(std::string method, std::string_view rel,
                              std::vector<int> success) const;

  const Requester& requester_;
  Guarded<RelSet> known_dirs_;
};

}  // namespace nimbrale::dav
