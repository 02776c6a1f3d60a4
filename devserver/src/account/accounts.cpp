/*
 * Keeps the development server's users with their application passwords, and finds which account a
 * request belongs to. Authentication walks the accounts and asks each one whether the header
 * matches a password that it still accepts. Callers receive plain pointers to accounts, which
 * works because the list never moves its elements as it grows.
 */
#include "devserver/src/account/accounts.h"

#include "base/src/encoding.h"
#include "platform/src/system/random.h"

namespace nimbrale::devserver {

Account::Account(User user, ContentStore& contents, const Clock& clock,
                 std::optional<std::uint64_t> quota)
    : user_(std::move(user)), space_(contents, clock, quota) {}

std::string Account::issue_password() {
  return passwords_.access()->emplace_back(platform::random_hex(36));
}

std::string Account::standing_password() {
  const auto password = standing_password_.access();
  // The standing password stays locked while one is issued, so two first calls at once get the
  // same one. It is stored apart from the valid passwords, which is why revoking does not change
  // it.
  if (password->empty()) *password = issue_password();
  return *password;
}

std::vector<std::string> Account::valid_passwords() const { return passwords_.copy(); }

void Account::revoke(const std::string& password) { std::erase(*passwords_.access(), password); }

void Account::revoke_all() { passwords_.access()->clear(); }

std::optional<std::string> Account::password_in(std::string_view authorization) const {
  const auto passwords = passwords_.access();
  for (const std::string& password : *passwords) {
    // Encodes each candidate rather than decoding the header: login "a" with password "b" expects
    // "Basic YTpi". A malformed header simply matches nothing.
    if (authorization == "Basic " + base64_encode(user_.login + ":" + password)) return password;
  }
  return std::nullopt;
}

void Accounts::add(const User& user) {
  accounts_.access()->emplace_back(user, contents_, clock_, quota_);
}

Account* Accounts::find(std::string_view login) {
  const auto accounts = accounts_.access();
  for (Account& account : *accounts) {
    if (login.empty() || account.user().login == login) return &account;
  }
  return nullptr;
}

Outcome<Caller> Accounts::authenticate(const Request& request) {
  const std::string authorization = request.header("Authorization").value_or("");
  const auto accounts = accounts_.access();
  for (Account& account : *accounts) {
    if (auto password = account.password_in(authorization)) {
      return Caller{&account, std::move(*password)};
    }
  }
  return refuse(401, "The login or the password is wrong");
}

}  // namespace nimbrale::devserver
