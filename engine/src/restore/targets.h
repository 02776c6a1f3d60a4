#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/engine.h"
#include "platform/src/system/directory.h"

namespace nimbrale {

/// Where on the disk one restored item and all that it holds belong. The folder restored into is
/// opened once; each folder of the item is then opened or made from the handle of its parent, so
/// that all that is written lies in the folder that was opened, whatever is renamed or put in the
/// place of a folder meanwhile.
class RestoreTargets {
 public:
  /// In place, the item keeps its `rel`; under a destination, only its name.
  RestoreTargets(const Folder& folder, std::string_view rel, const Destination& dest);

  /// Refuses an item that has no place on this disk. Touches nothing.
  [[nodiscard]] EngineResult<void> check_name() const;

  /// Opens the folder restored into, made with its missing parents when it is missing. The
  /// protected folder was resolved when it was added, and a destination when the user chose it: a
  /// link on the way now is a swap, and is refused.
  EngineResult<void> open_root();

  /// Whether the opened folder holds nothing, as far as it can be listed.
  [[nodiscard]] bool root_is_empty() const;

  /// A file's folder, opened or made, and the file's name in it.
  struct Place {
    const platform::Directory& folder;
    std::string name;
    platform::Path path;  ///< For messages, the report and the index.
  };

  /// The place of the file `sub` inside the item; valid until the next call. It never lies outside
  /// the folder restored into: a name that is not plain is refused, and so is a way through a
  /// link. What stands on the disk under another normal form of a name is taken for it.
  EngineResult<Place> place_of(std::string_view sub);

  /// Opens the folder `sub` inside the item, made when missing, on the same terms.
  EngineResult<void> make_directory(std::string_view sub);

 private:
  using Spellings = std::map<std::string, std::string, std::less<>>;

  /// An open folder of the item, under the name that the item gives it.
  struct Level {
    std::string name;
    platform::Directory directory;
  };

  EngineResult<const platform::Directory*> open_levels(const std::string& rel,
                                                       const std::vector<std::string_view>& names,
                                                       std::size_t depth);
  std::string child_on_disk(const platform::Directory& directory, std::string_view name);
  const Spellings& other_spellings_in(const platform::Directory& directory);

  platform::Path root_path_;
  std::string item_;
  std::optional<platform::Directory> root_;
  /// The folders from the root down to the last one used: the walk goes in sorted order, so no
  /// more than one chain is held at a time.
  std::vector<Level> chain_;
  std::map<std::string, Spellings> listed_;
};

}  // namespace nimbrale
