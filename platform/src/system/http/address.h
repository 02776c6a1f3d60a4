#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/src/system/http.h"

namespace nimbrale::platform::http {

/// Where a request goes. Read once here, so that no transport has its own opinion of a URL.
struct Address {
  bool secure = false;
  std::string host;  ///< An IPv6 address keeps its brackets.
  std::uint16_t port = 0;
  std::string target;  ///< The path and the query, as they were written.
  bool loopback = false;
};

/// Takes http and https URLs only, and none that holds a user name.
HttpResult<Address> parse_address(std::string_view url);

}  // namespace nimbrale::platform::http
