#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/guarded.h"
#include "devserver/src/message.h"
#include "devserver/src/store/space.h"
#include "devserver/src/user.h"

namespace nimbrale::devserver {

/// A user, their application passwords and their space.
class Account {
 public:
  Account(User user, ContentStore& contents, const Clock& clock,
          std::optional<std::uint64_t> quota);

  [[nodiscard]] const User& user() const { return user_; }
  Space& space() { return space_; }

  std::string issue_password();

  /// Issued at the first call, then always the same, even once revoked.
  std::string standing_password();

  [[nodiscard]] std::vector<std::string> valid_passwords() const;
  void revoke(const std::string& password);
  void revoke_all();

  /// The valid password that an Authorization header carries for this account.
  [[nodiscard]] std::optional<std::string> password_in(std::string_view authorization) const;

 private:
  User user_;
  Space space_;
  Guarded<std::string> standing_password_;
  Guarded<std::vector<std::string>> passwords_;
};

/// Who sent a request, and with which password.
struct Caller {
  Account* account;
  std::string password;
};

/// Accounts are never removed, so references to them stay valid.
class Accounts {
 public:
  Accounts(ContentStore& contents, const Clock& clock, std::optional<std::uint64_t> quota)
      : contents_(contents), clock_(clock), quota_(quota) {}

  void add(const User& user);

  /// The empty login stands for the first account.
  Account* find(std::string_view login);

  Outcome<Caller> authenticate(const Request& request);

 private:
  ContentStore& contents_;
  const Clock& clock_;
  std::optional<std::uint64_t> quota_;
  Guarded<std::list<Account>> accounts_;
};

}  // namespace nimbrale::devserver
