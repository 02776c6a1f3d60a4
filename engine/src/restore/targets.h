#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/src/engine.h"

namespace nimbrale {

/// Where on the disk one restored item and all that it holds belong.
class RestoreTargets {
 public:
  /// In place, the item keeps its `rel`; under a destination, only its name.
  RestoreTargets(const Folder& folder, std::string_view rel, const Destination& dest);

  /// The place of `sub` inside the item. It never lies outside the folder restored into: a name
  /// that is not plain is refused, and so is a way through a link. What stands on the disk under
  /// another normal form of a name is taken for it.
  EngineResult<platform::Path> restore_target_path(std::string_view sub);

 private:
  using Spellings = std::map<std::string, std::string, std::less<>>;

  platform::Path child_on_disk(const platform::Path& directory, std::string_view name);
  const Spellings& other_spellings_in(const platform::Path& directory);

  platform::Path root_;
  std::string item_;
  std::map<std::string, Spellings> listed_;
};

}  // namespace nimbrale
