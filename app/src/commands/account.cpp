#include "app/src/commands/bodies.h"
#include "base/src/log.h"
#include "base/src/text.h"

namespace nimbrale::commands {
namespace {

constexpr log::Target kLog{"nimbrale_connecteur::commands"};

// The address comes from the server, and the system would just as well run a program that it names.
TextResult<void> open_in_browser(platform::Opener& opener, std::string_view address) {
  const std::string lower = ascii_lower(address);
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) {
    return fail("l'adresse de connexion n'est pas celle d'une page web");
  }
  return opener.open_url(address).map_error(&platform::SystemError::text);
}

// The login goes on without a browser: the waiting screen offers the link.
CommandResult start_login(const Shell& shell, const Request& request) {
  Json address = TRY(shell.app.call(request));
  if (address.is_string() && !open_in_browser(shell.opener, address.get<std::string>())) {
    kLog.warn("navigateur non ouvert pour la connexion");
  }
  return address;
}

}  // namespace

CommandResult get_state(const Shell& shell, const Call& /*call*/) {
  return ui_state_value(shell.app.state()).value_or(Json());
}

CommandResult login_start(const Shell& shell, const Call& /*call*/) {
  return start_login(shell, Request::LoginStart{});
}

CommandResult reconnect(const Shell& shell, const Call& /*call*/) {
  return start_login(shell, Request::Reconnect{});
}

// Only a logout that the user asked for: a PC whose account cannot be read for a moment must go on
// starting with the session.
CommandResult logout(const Shell& shell, const Call& /*call*/) {
  Json answer = TRY(shell.app.call(Request::Logout{}));
  if (shell.app.kind != Kind::Poste) return answer;
  if (const auto removed = shell.autostart.set_enabled(false); !removed) {
    kLog.warn("démarrage automatique non retiré : {}", removed.error().text());
  }
  return answer;
}

CommandResult open_login_page(const Shell& shell, const Call& /*call*/) {
  const auto address = shell.app.state().login_url;
  if (!address) return fail("aucune connexion en cours");
  TRY(open_in_browser(shell.opener, *address));
  return Json();
}

}  // namespace nimbrale::commands
