#pragma once

#include <cstdint>
#include <string>

namespace nimbrale::devserver {

struct User {
  std::string login;
  std::string id;  ///< The user segment of the WebDAV addresses.
  std::string display_name;
};

/// Login and identifier differ so that a client that confuses them fails.
inline User default_user() { return {"camille@atelier.example", "camille", "Camille Martin"}; }

/// What the server-side application says of the user's plan.
struct Plan {
  bool counted = false;
  std::int64_t bytes = 0;
};

}  // namespace nimbrale::devserver
