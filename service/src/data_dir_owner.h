#pragma once

#include <functional>

#include "base/src/result.h"
#include "platform/src/system/folder_owner.h"

namespace nimbrale::service {

enum class Ownership {
  Accepted,   ///< The folder belonged to the system already.
  TakenOver,  ///< Someone else had made it first.
};

/// The calls to the system, which a test replaces.
struct OwnerCalls {
  std::function<platform::SystemResult<platform::FolderOwner>(const platform::Path&)> read =
      platform::folder_owner;
  std::function<platform::SystemResult<void>(const platform::Path&)> take =
      platform::take_folder_ownership;
};

/// Makes the system the owner of the data folder before its rights are set, since any user could
/// have created it first and, as its owner, would keep the means to read all that the service
/// writes there. A link or junction is refused. The error names the folder: the service must not
/// start with it.
TextResult<Ownership> claim_data_dir(const platform::Path& data_dir, const OwnerCalls& calls = {});

}  // namespace nimbrale::service
