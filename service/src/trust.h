#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/src/system/access_list.h"

namespace nimbrale::service {

/// The accounts that may change what the service runs and keeps: the system, the administrators,
/// the system's installer, and those given here.
class Trust {
 public:
  explicit Trust(std::vector<std::string> also = {}) : also_(std::move(also)) {}

  [[nodiscard]] bool operator()(std::string_view account_id) const;
  [[nodiscard]] bool operator()(const platform::Account& account) const {
    return (*this)(account.id);
  }

 private:
  std::vector<std::string> also_;
};

/// What the program trusts. The program that ships defines it as the three accounts alone; a test
/// build links another definition, since Wine gives every file to its one user.
Trust program_trust();

}  // namespace nimbrale::service
