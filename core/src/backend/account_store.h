#pragma once

#include <optional>

#include "base/src/guarded.h"
#include "base/src/result.h"
#include "core/src/api/state.h"
#include "engine/src/dav/account.h"
#include "platform/src/system/path.h"

namespace nimbrale {

/// Where the account is kept between runs: for the service a sealed file of the data folder, for
/// the desktop program the user's credential store. Holds nothing in memory.
class AccountStore {
 public:
  AccountStore(Kind kind, const platform::Path& data_dir);

  /// An account that is damaged, unreadable or sealed by somebody else is no account.
  [[nodiscard]] std::optional<Account> load() const;
  TextResult<void> save(const Account& account) const;
  void remove() const;

 private:
  /// The file, or none for the credential store. One thread uses either at a time: Windows refuses
  /// to replace a file that is being read, and Wine overruns its buffer when a credential grows
  /// while it reads it.
  Guarded<std::optional<platform::Path>> file_;
};

}  // namespace nimbrale
