#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/src/guarded.h"
#include "core/src/backend/account_check.h"
#include "core/src/backend/account_switch.h"
#include "core/src/backend/context.h"
#include "core/src/backend/engine_runner.h"

namespace nimbrale {

struct LoginState {
  std::optional<std::string> login_url;    ///< While the user is expected in the browser.
  std::optional<std::string> login_error;  ///< Why the last login failed.
  std::uint64_t generation = 0;            ///< Each start and each cancellation makes a new one.
};

/// The login in the user's browser, from the page's address to a running engine.
class Login {
 public:
  Login(BackendContext& context, AccountSwitch& accounts, AccountCheck& check, EngineRunner& runner)
      : context_(context), accounts_(accounts), check_(check), runner_(runner) {}

  /// Gives the page to open, and waits for the user on a thread, in place of any earlier login.
  TextResult<std::string> start();

  /// A login that is storing its grant goes on to its end; one whose grant comes later stores
  /// nothing.
  void cancel();

  /// Disconnects this computer, after the login in progress has ended as at `cancel`.
  void log_out();

  void set_on_change(std::function<void()> callback) { on_change_.exchange(std::move(callback)); }
  [[nodiscard]] LoginState state() const { return state_.copy(); }

 private:
  std::uint64_t next_generation(std::optional<std::string> login_url);
  std::uint64_t renew(std::optional<std::string> login_url);
  void poll_thread(const LoginFlow& flow, std::uint64_t generation);
  TextResult<std::optional<Credentials>> await_grant(const LoginFlow& flow,
                                                     std::uint64_t generation);
  TextResult<void> complete(const Credentials& credentials, std::uint64_t generation);
  /// False, and nothing stored, once the login has been cancelled or replaced, or a logout has
  /// begun.
  TextResult<bool> store(DavClient& client, const Credentials& credentials,
                         std::uint64_t generation);

  BackendContext& context_;
  AccountSwitch& accounts_;
  AccountCheck& check_;
  EngineRunner& runner_;
  Guarded<LoginState> state_;

  /// The login whose grant may be stored. Held while a grant is stored and while a logout runs, so
  /// that neither comes in the middle of the other.
  Guarded<std::uint64_t> admitted_;
  Guarded<std::function<void()>> on_change_;
};

}  // namespace nimbrale
