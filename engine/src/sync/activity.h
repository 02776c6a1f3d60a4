#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/src/index/rows.h"

namespace nimbrale {

/// What a pass is doing.
struct Activity {
  enum Action { Scan, Upload, Delete, Verify };

  Action action = Scan;
  FolderId folder = 0;
  std::string rel;         ///< Empty for a scan.
  std::uint64_t done = 0;  ///< Bytes; 0 but for an upload.
  std::uint64_t total = 0;
};

using ActivityObserver = std::function<void(const Activity&)>;

}  // namespace nimbrale
