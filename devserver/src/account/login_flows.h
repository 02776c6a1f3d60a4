#pragma once

#include <list>
#include <string>
#include <string_view>

#include "base/src/guarded.h"
#include "devserver/src/account/accounts.h"
#include "devserver/src/http/response.h"

namespace nimbrale::devserver {

/// The login through a browser: a client opens a flow and polls it, the user consents on a page,
/// and the next poll gives the client an application password, once.
class LoginFlows {
 public:
  static constexpr std::string_view kRoot = "/index.php/login/v2";

  explicit LoginFlows(Accounts& accounts) : accounts_(accounts) {}

  /// `endpoint` is what follows `kRoot`.
  Outcome<Response> serve(const Request& request, const ByteSource& body, std::string_view endpoint,
                          const std::string& server_url);

  /// False when no flow waits for consent.
  bool grant_all(Account& account);

 private:
  struct Flow {
    std::string page_token;
    std::string poll_token;
    std::string client_name;
    Account* granted_by = nullptr;
  };

  Response start(const Request& request, const std::string& server_url);
  Outcome<Response> poll(std::string_view form, const std::string& server_url);
  Response show_page(std::string_view page_token);
  Response grant(std::string_view page_token, std::string_view form);

  Accounts& accounts_;
  Guarded<std::list<Flow>> flows_;
};

}  // namespace nimbrale::devserver
