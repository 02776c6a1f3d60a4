#pragma once

#include <string>

#include "platform/src/system/http/prepared_request.h"
#include "platform/src/system/http/windows/async_request.h"
#include "platform/src/system/http/windows/winhttp.h"

namespace nimbrale::platform::http {

/// A WinHTTP session: a pool of live connections, and the settings of all that goes through them.
class Session {
 public:
  enum class Route { Direct, SystemProxy };

  static WinHttpResult<Session> open(const std::string& user_agent, Route route);

  /// A request that is ready to be sent.
  [[nodiscard]] WinHttpResult<AsyncRequest> open_request(const PreparedRequest& request) const;

 private:
  explicit Session(InternetHandle handle) : handle_(std::move(handle)) {}

  InternetHandle handle_;
};

}  // namespace nimbrale::platform::http
