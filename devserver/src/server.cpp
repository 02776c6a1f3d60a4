/*
 * Ties the parts of the server together and forwards the public calls to them. A connection passes
 * from the listener's callback to serve_client, which runs it through Router::handle with the
 * shared request log and fault rules. Public members that take a login resolve it through
 * Parts::account, so they act on the same accounts that clients reach over HTTP.
 */
#include "devserver/src/server.h"

#include <fmt/core.h>

#include <stdexcept>

#include "devserver/src/http/exchange.h"
#include "devserver/src/http/listener.h"
#include "devserver/src/router.h"
#include "platform/src/system/file_system.h"

namespace nimbrale::devserver {

// Members are initialised in the order of their declaration, so that order matters: accounts needs
// contents, logins needs accounts, and router needs accounts, logins and ocs. The listener stands
// last because its callback uses router, log and faults; it is therefore created after them and
// destroyed before them. Space and FileTree keep the clock by reference, so one given in the
// options has to outlive the server.
struct Server::Parts {
  Parts(const platform::Path& folder, const ServerOptions& options)
      : data_dir(folder),
        contents(folder),
        accounts(contents, options.clock != nullptr ? *options.clock : system_clock(),
                 options.quota),
        router(options.base_path, accounts, logins, ocs),
        log(options.record_requests),
        listener(std::make_unique<Listener>(
            options.port, [this](Connection& connection) { serve_client(connection); })) {}

  void serve_client(Connection& connection) {
    serve(connection, std::bind_front(&Router::handle, &router), log, faults);
  }

  // An unknown login is a mistake of the calling code, not of a client, so it throws instead of
  // yielding a Refusal.
  Account& account(std::string_view login) {
    Account* found = accounts.find(login);
    if (found == nullptr) throw std::invalid_argument(fmt::format("no user {}", login));
    return *found;
  }

  platform::Path data_dir;
  ContentStore contents;
  Accounts accounts;
  LoginFlows logins{accounts};
  Ocs ocs;
  Router router;
  RequestLog log;
  FaultRules faults;
  Guarded<std::unique_ptr<Listener>> listener;
};

Server::Server(const platform::Path& data_dir, const ServerOptions& options)
    : parts_(std::make_unique<Parts>(data_dir, options)) {
  // Nothing listens before go_online, so this user exists before the first client can connect.
  add_user(options.user);
}

// A hook that is still running may call into this object.
Server::~Server() { go_offline(); }

TextResult<void> Server::go_online() {
  // ContentStore creates its files directly in this folder, so the folder has to exist before
  // uploads arrive.
  if (const auto made = platform::create_directories(parts_->data_dir); !made) {
    return fail(fmt::format("{}: {}", parts_->data_dir.display(), made.error().text()));
  }
  // The router needs the port that start reports, since the one in the options may be 0.
  const std::uint16_t port = TRY((*parts_->listener.access())->start());
  parts_->router.set_port(port);
  return {};
}

void Server::go_offline() { (*parts_->listener.access())->stop(); }

std::string Server::url() const { return parts_->router.url(); }

void Server::add_user(const User& user) { parts_->accounts.add(user); }

Access Server::access(std::string_view login) {
  Account& account = parts_->account(login);
  return {url(), account.user().login, account.standing_password(), account.user().id};
}

// Constness stops at the parts_ pointer, which is why const members can call the non-const
// Parts::account.
std::vector<std::string> Server::valid_passwords(std::string_view login) const {
  return parts_->account(login).valid_passwords();
}

void Server::revoke_passwords(std::string_view login) { parts_->account(login).revoke_all(); }

bool Server::grant_login(std::string_view login) {
  return parts_->logins.grant_all(parts_->account(login));
}

Device Server::device(std::string_view login) const {
  return Device(parts_->account(login).space());
}

void Server::install_application(Plan plan) { parts_->ocs.set_application(plan); }

// An empty optional means no application at all, unlike a default Plan, which is an installed
// application whose plan is not counted.
void Server::remove_application() { parts_->ocs.set_application(std::nullopt); }

std::vector<Request> Server::requests(const RequestFilter& filter) const {
  return parts_->log.select(filter);
}

void Server::clear_requests() { parts_->log.clear(); }

Injection Server::inject(RequestFilter filter, Fault fault) {
  return parts_->faults.add(std::move(filter), std::move(fault));
}

void Server::clear_faults() { parts_->faults.clear(); }

}  // namespace nimbrale::devserver
