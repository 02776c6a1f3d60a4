#pragma once

#include <cstdint>
#include <string>

#include "platform/src/system/path.h"

namespace nimbrale {

/// "14-11-2023 22h13", in UTC.
std::string restore_date_text(std::int64_t unix_secs);

/// The names that a copy can take beside a target: "plan (label).pdf", "plan (label 2).pdf"…
class FreeNames {
 public:
  FreeNames(platform::Path target, std::string label)
      : target_(std::move(target)), label_(std::move(label)) {}

  /// The next one at which nothing stands.
  platform::Path unique_restore_path();

 private:
  platform::Path target_;
  std::string label_;
  int counter_ = 0;
};

}  // namespace nimbrale
