#pragma once

#include <cstdint>
#include <string>

#include "platform/src/system/directory.h"

namespace nimbrale {

/// "14-11-2023 22h13", in UTC.
std::string restore_date_text(std::int64_t unix_secs);

/// The names that a copy can take beside a target in its folder: "plan (label).pdf",
/// "plan (label 2).pdf"…
class FreeNames {
 public:
  FreeNames(const platform::Directory& folder, std::string target, std::string label)
      : folder_(folder), target_(std::move(target)), label_(std::move(label)) {}

  /// The next one at which nothing stands.
  std::string unique_restore_name();

 private:
  const platform::Directory& folder_;
  std::string target_;
  std::string label_;
  int counter_ = 0;
};

}  // namespace nimbrale
