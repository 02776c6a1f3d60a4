#pragma once

#include <optional>
#include <string_view>

#include "base/src/guarded.h"
#include "devserver/src/account/accounts.h"
#include "devserver/src/http/response.h"
#include "devserver/src/user.h"

namespace nimbrale::devserver {

/// The JSON calls about an account: user information, password removal, and the two endpoints of
/// the server-side application.
class Ocs {
 public:
  /// None removes the application.
  void set_application(std::optional<Plan> plan) { application_.exchange(plan); }

  /// `endpoint` is what follows "/ocs/v2.php/".
  Outcome<Response> serve(const Request& request, std::string_view endpoint, const Caller& caller);

 private:
  Guarded<std::optional<Plan>> application_{Plan{}};
};

}  // namespace nimbrale::devserver
