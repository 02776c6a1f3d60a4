#pragma once

#include <string>

namespace nimbrale {

/// What it takes to speak to the server for one user.
struct Account {
  std::string server;  ///< The base address.
  std::string login;
  std::string app_password;
  std::string user_id;  ///< The user segment of every WebDAV address.

  friend bool operator==(const Account&, const Account&) = default;
};

}  // namespace nimbrale
