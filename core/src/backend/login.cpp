/*
 * Logs the user in through the browser: a start obtains a page address from the server, returns it
 * and leaves a worker thread polling until the grant arrives, the time runs out or the login is
 * superseded. A generation number ties these steps together: each start, cancellation and logout
 * raises it, and a thread carrying an older number ends without changing the login's state. A
 * grant is stored under `admitted_`, which is taken before `state_`.
 */
#include "core/src/backend/login.h"

#include <stdexcept>

#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"

namespace nimbrale {
namespace {

constexpr std::chrono::seconds kPollInterval{2};
constexpr std::chrono::seconds kTimeToLogIn{1200};

std::string start_failure_text(const EngineError& error) {
  return error.is<EngineError::Network>()
             ? "Nimbrale est injoignable : vérifiez la connexion internet."
             : error.user_message();
}

// Lets a script that drives a whole program play the user's part.
void publish_for_tests(const std::string& login_url) {
  if (const auto file = platform::env_path("NBRL_TEST_LOGIN_URL_FILE")) {
    (void)platform::write_file(*file, login_url);
  }
}

void conclude(LoginState& state, std::optional<std::string> error) {
  state.login_url.reset();
  state.login_error = std::move(error);
}

}  // namespace

TextResult<std::string> Login::start() {
  const LoginFlow flow =
      TRY(login_flow_start(context_.server, context_.user_agent()).map_error(start_failure_text));
  // Taken only once the server has answered, so a start that fails leaves an earlier login in
  // progress as it was.
  const std::uint64_t generation = next_generation(flow.login);
  publish_for_tests(flow.login);
  const auto polling =
      context_.workers.start("", [this, flow, generation] { poll_thread(flow, generation); });
  // Without a thread nobody would wait for the grant, so the page address is withdrawn before the
  // error goes up.
  if (!polling) {
    cancel();
    throw std::runtime_error("fil de connexion : " + polling.error());
  }
  return flow.login;
}

void Login::cancel() { next_generation(std::nullopt); }

void Login::log_out() {
  // Held to the end, so that a login started meanwhile begins after the logout.
  const auto admitted = admitted_.access();
  *admitted = renew(std::nullopt);
  accounts_.logout();
}

std::uint64_t Login::next_generation(std::optional<std::string> login_url) {
  const auto admitted = admitted_.access();
  return *admitted = renew(std::move(login_url));
}

std::uint64_t Login::renew(std::optional<std::string> login_url) {
  // Runs with `admitted_` held by the caller, so the two copies of the generation cannot be seen
  // apart by `store`.
  const auto state = state_.access();
  state->login_url = std::move(login_url);
  state->login_error.reset();
  return ++state->generation;
}

void Login::poll_thread(const LoginFlow& flow, std::uint64_t generation) {
  const auto outcome = await_grant(flow, generation).and_then([&](const auto& credentials) {
    // An empty grant means that the login was cancelled or replaced, which counts as an end
    // without error.
    return credentials ? complete(*credentials, generation) : TextResult<void>();
  });
  if (outcome) return;
  const auto state = state_.access();
  // Compared and written under one lock, so a late failure cannot wipe the page address of a newer
  // login.
  if (state->generation == generation) conclude(*state, outcome.error());
}

// None when this login has been cancelled or replaced.
TextResult<std::optional<Credentials>> Login::await_grant(const LoginFlow& flow,
                                                          std::uint64_t generation) {
  const std::stop_token stop = context_.workers.stop_token();
  // The monotonic clock keeps the 20 minutes unaffected by a change of the system's time.
  const Clock::Instant deadline = context_.clock.monotonic() + kTimeToLogIn;
  for (;;) {
    context_.clock.sleep_for(kPollInterval, stop);
    if (stop.stop_requested() || state().generation != generation) return std::nullopt;
    if (context_.clock.monotonic() > deadline) {
      return fail("Délai de connexion dépassé : recommencez.");
    }
    const auto answer = login_flow_poll(flow, context_.user_agent());
    // An empty answer means not yet, and a network failure is waited out like it; any other error
    // ends the login.
    if (answer && *answer) return *answer;
    if (!answer && !answer.error().is<EngineError::Network>()) {
      return fail(answer.error().user_message());
    }
  }
}

TextResult<void> Login::complete(const Credentials& credentials, std::uint64_t generation) {
  // Connecting comes before `store` takes `admitted_`, so a logout need not wait for it.
  DavClient client = TRY(DavClient::connect(credentials, context_.user_agent(), context_.clock)
                             .map_error(&EngineError::user_message));
  if (!TRY(store(client, credentials, generation))) {
    // The password that the user has just granted would serve nobody.
    if (const auto revoked = client.revoke_app_password(); !revoked) {
      kBackendLog.warn("accès d'une connexion abandonnée non retiré sur Nimbrale : {}",
                       revoked.error().text());
    }
    return {};
  }
  if (const auto callback = on_change_.access(); *callback) (*callback)();
  return {};
}

TextResult<bool> Login::store(DavClient& client, const Credentials& credentials,
                              std::uint64_t generation) {
  const auto admitted = admitted_.access();
  // The lock stays held until the return, so the generation checked here remains the admitted one
  // while the account is stored.
  if (*admitted != generation) return false;
  const Account account{.server = credentials.server,
                        .login = credentials.login_name,
                        .app_password = credentials.app_password,
                        .user_id = client.user_id()};
  TRY(accounts_.adopt(account));
  // The description is optional: failing to get it does not fail the login.
  if (auto info = client.account_info()) check_.remember(std::move(*info));

  conclude(*state_.access(), std::nullopt);
  kBackendLog.info("connecté en tant que {}", account.login);
  runner_.start();
  return true;
}

}  // namespace nimbrale
