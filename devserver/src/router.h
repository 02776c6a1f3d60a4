/*
 * Declares the dispatcher that stands between connections and the services for login, OCS and
 * files. Requests enter through handle, which yields a Response even when the private routing
 * steps yield a Refusal. The port is supplied after construction, and url shows port 0 until then.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "devserver/src/account/accounts.h"
#include "devserver/src/account/login_flows.h"
#include "devserver/src/account/ocs.h"
#include "devserver/src/http/response.h"

namespace nimbrale::devserver {

/// Checks who sends a request and hands it to the service that its address names.
class Router {
 public:
  Router(std::string base_path, Accounts& accounts, LoginFlows& logins, Ocs& ocs)
      : base_path_(std::move(base_path)), accounts_(accounts), logins_(logins), ocs_(ocs) {}

  void set_port(std::uint16_t port) { port_ = port; }
  [[nodiscard]] std::string url() const;

  Response handle(const Request& request, const ByteSource& body);

 private:
  Outcome<Response> route(const Request& request, const ByteSource& body);
  Outcome<Response> route_dav(const Request& request, const ByteSource& body);

  std::string base_path_;
  // Atomic because the port is set while other threads may be building an address from it.
  std::atomic<std::uint16_t> port_ = 0;
  // These three are borrowed and have to outlive the router.
  Accounts& accounts_;
  LoginFlows& logins_;
  Ocs& ocs_;
};

}  // namespace nimbrale::devserver
