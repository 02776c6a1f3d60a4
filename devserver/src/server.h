#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/clock.h"
#include "base/src/result.h"
#include "devserver/src/device.h"
#include "devserver/src/fault.h"
#include "devserver/src/message.h"
#include "devserver/src/user.h"
#include "platform/src/system/path.h"

namespace nimbrale::devserver {

struct ServerOptions {
  std::uint16_t port = 0;   ///< 0 takes a free one.
  std::string base_path{};  ///< "/cloud" for a server installed under a sub-path.
  User user = default_user();
  std::optional<std::uint64_t> quota{};  ///< Of each new user; unlimited when absent.
  Clock* clock = nullptr;                ///< Dates deletions; the system's when null.
  bool record_requests = true;           ///< Long runs turn this off to save memory.
};

/// All that a client needs to reach one account.
struct Access {
  std::string url;
  std::string login;
  std::string app_password;
  std::string user_id;
};

/// A cloud server on 127.0.0.1, as unkind as the real one. Every member may be called from any
/// thread. Tests start one with `TestServer` (devserver/testing/test_server.h).
///
/// Where a member takes a `login`, the empty text stands for the user of the options.
class Server {
 public:
  /// File contents go to `data_dir`; all else lives in memory and ends with the server.
  /// The server is offline until `go_online`.
  Server(const platform::Path& data_dir, const ServerOptions& options);
  ~Server();

  /// Listens, on the same port each time.
  TextResult<void> go_online();
  /// Cuts every connection and refuses new ones; the store is kept.
  void go_offline();
  /// "http://127.0.0.1:<port><base path>", known once the server has been online.
  std::string url() const;

  void add_user(const User& user);
  /// With an application password that is issued at the first call and then stays the same,
  /// even once revoked.
  Access access(std::string_view login = "");
  std::vector<std::string> valid_passwords(std::string_view login = "") const;
  void revoke_passwords(std::string_view login = "");
  /// Consents to every open login flow, as the user would in the browser. False if there is none.
  bool grant_login(std::string_view login = "");

  /// The user's files, trash bin, uploads and quota.
  Device device(std::string_view login = "") const;

  /// The server-side application takes status reports and tells the plan. It is installed at
  /// first, with a plan that is not counted; without it, both its endpoints answer 404.
  void install_application(Plan plan = {});
  void remove_application();

  /// In order of arrival, those that met a fault or a refusal included.
  std::vector<Request> requests(const RequestFilter& filter = {}) const;
  void clear_requests();

  Injection inject(RequestFilter filter, Fault fault);
  void clear_faults();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace nimbrale::devserver
