#pragma once

#include <string>
#include <vector>

#include "core/src/api/json.h"
#include "engine/src/restore/records.h"
#include "platform/src/system/path.h"

// What the folder requests answer.
namespace nimbrale {

struct Added {
  std::string name;
  platform::Path local_path;
};

struct Restored {
  RestoreReport report;
  platform::Path open;  ///< The folder that shows the result.
};

/// Each fails only for a local path that is not valid Unicode.
TextResult<Json> added_value(const Added& added);
TextResult<Json> restored_value(const Restored& restored);
TextResult<Json> remote_items_value(const std::vector<RemoteItem>& items);
TextResult<Json> versions_value(const std::vector<VersionItem>& versions);
TextResult<Json> trash_items_value(const std::vector<TrashItem>& items);
TextResult<Json> path_value(const platform::Path& path);

}  // namespace nimbrale
