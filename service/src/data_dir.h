#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.h"
#include "platform/src/system/held_item.h"
#include "service/src/trust.h"

// Any user may create the data folder before the service first starts, and its owner keeps the
// means to read and change all that it holds: such a folder is set aside, never adopted. In a
// folder of the system's, what another user put there is moved out of the service's way, whatever
// its name: a file that he made, were it named like the index or the account, holds what he wrote.
namespace nimbrale::service {

/// The calls to the system, which a test replaces.
struct DataDirCalls {
  std::function<platform::SystemResult<void>(const platform::Path&)> create =
      platform::create_system_folder;
  std::function<platform::SystemResult<std::unique_ptr<platform::HeldItem>>(const platform::Path&)>
      hold = platform::hold_item;
  std::function<platform::SystemResult<std::vector<std::string>>(const platform::Path&)> list =
      list_names;
  std::function<platform::SystemResult<platform::HeldFacts>(const platform::Path&)> read_facts =
      platform::read_facts;
  /// The part of a name set aside that nobody can guess, drawn again for each try.
  std::function<std::string()> draw_name_part = draw_hex;

  static platform::SystemResult<std::vector<std::string>> list_names(const platform::Path& folder);
  static std::string draw_hex();
};

/// An item of another user, moved out of a data folder that was kept.
struct EntrySetAside {
  std::string name;
  std::optional<std::string> owner_id;  ///< None when its owner could not be read.
};

struct PreparedDataDir {
  /// Where the folder that someone else had made now lies; the service starts without it.
  std::optional<platform::Path> set_aside;
  /// Why the folder was set aside although it was the system's: an item of another user in it that
  /// could not be moved out alone.
  std::optional<std::string> entry_not_moved;

  /// The folder of the system's, inside the data folder, that holds `entries_set_aside`.
  std::optional<platform::Path> entries_folder;
  std::vector<EntrySetAside> entries_set_aside;

  /// Why the rights of a folder that was kept could not be written again.
  std::optional<std::string> rights_not_set;
};

/// Makes the folder for the system and the administrators, or keeps the one that they own. Its
/// access list is written again before its items are judged, so that none made meanwhile escapes;
/// each item of another user (or whose owner cannot be read) is then moved, through a handle that
/// does not follow a link, into a new folder of the system's inside it, named
/// "écartés <when> <drawn>". Anything else at the path, or a folder whose foreign item could not be
/// moved, is renamed beside it to "<name> écarté <when> <drawn>" and replaced by a new folder. A
/// drawn part already taken is drawn again, a few times. A link that they made is refused: the
/// folder that it names could change. The error names the folder, and the service must not start
/// with it.
TextResult<PreparedDataDir> prepare_data_dir(const platform::Path& data_dir,
                                             const std::string& when, const Trust& trust,
                                             const DataDirCalls& calls = {});

}  // namespace nimbrale::service
