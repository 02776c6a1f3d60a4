#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/src/error.h"

// The user logs in on the server's own page; the connector only ever sees an application password.
// Each call is one anonymous request, without retry.
namespace nimbrale {

struct LoginFlow {
  std::string login;     ///< The page to open in the browser.
  std::string endpoint;  ///< The address to poll.
  std::string token;
  bool https_only = false;  ///< The flow was started over https and may not leave it.
  std::string server;       ///< Where the flow was started: the password goes nowhere else.
};

struct Credentials {
  std::string server;
  std::string login_name;
  std::string app_password;
};

EngineResult<LoginFlow> login_flow_start(std::string_view server, std::string_view user_agent);

/// None while the user has not granted access.
EngineResult<std::optional<Credentials>> login_flow_poll(const LoginFlow& flow,
                                                         std::string_view user_agent);

}  // namespace nimbrale
