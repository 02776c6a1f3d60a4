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
// means to read and change all that it holds: such a folder is set aside, never adopted.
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

  static platform::SystemResult<std::vector<std::string>> list_names(const platform::Path& folder);
};

struct PreparedDataDir {
  /// Where the folder that someone else had made now lies; the service starts without it.
  std::optional<platform::Path> set_aside;
  /// Why the rights of a folder that was kept could not be written again.
  std::optional<std::string> rights_not_set;
};

/// Makes the folder for the system and the administrators, or keeps the one that they own with all
/// that it holds directly. Anything else at that path, or a folder where someone else left a file
/// (as an earlier version allowed, which took over only the folder), is renamed to
/// `set_aside_name` beside it and replaced by a new folder. A link that they made is refused: the
/// folder that it names could change. The error names the folder, and the service must not start
/// with it.
TextResult<PreparedDataDir> prepare_data_dir(const platform::Path& data_dir,
                                             const std::string& set_aside_name, const Trust& trust,
                                             const DataDirCalls& calls = {});

}  // namespace nimbrale::service
