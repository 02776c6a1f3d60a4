/*
 * Builds the HTML pages that a user meets while granting a login in the browser. Each public
 * function picks a status, a title and a content, and `page` sets them into one shared frame with
 * its style sheet. The frame inserts the content as it is, so whatever comes from outside has to
 * be escaped before it gets there.
 */
#include "devserver/src/account/consent_page.h"

#include <fmt/core.h>

#include "base/src/encoding.h"

namespace nimbrale::devserver {
namespace {

// Passed to the formatter as an argument, never as a format string, so its braces need no
// doubling.
constexpr std::string_view kStyle = R"(
body { margin: 0; min-height: 100vh; display: grid; place-items: center; background: #eef2f7;
       color: #1c2733; font: 16px/1.5 system-ui, sans-serif; }
main { max-width: 24rem; margin: 1rem; padding: 2rem; border-radius: 12px; background: #fff;
       box-shadow: 0 4px 24px #1c27331f; }
h1 { margin-top: 0; font-size: 1.35rem; }
input, button { box-sizing: border-box; width: 100%; padding: .6rem; border-radius: 6px;
                font: inherit; }
input { margin: .25rem 0 1rem; border: 1px solid #8c99a8; }
button { border: 0; background: #1f5fbf; color: #fff; cursor: pointer; }
footer { margin-top: 1.5rem; color: #5b6877; font-size: .85rem; }
)";

// Placeholders are numbered because the title appears twice. Any literal brace added to this text
// would have to be doubled.
constexpr std::string_view kPage = R"(<!doctype html>
<html lang="fr">
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{0}</title>
<style>{1}</style>
<main>
<h1>{0}</h1>
{2}
<footer>Serveur de développement Nimbrale</footer>
</main>
</html>
)";

// The first placeholder is the client's name, the second the suggested login. The login flow reads
// the field by its name "login", so the two must change together.
constexpr std::string_view kForm = R"(<p><strong>{}</strong> demande l'accès à vos fichiers.</p>
<form method="post">
<label>Compte <input name="login" value="{}" required></label>
<button>Autoriser l'accès</button>
</form>)";

Response page(int status, std::string_view title, std::string_view content) {
  return Response::with_body(status, {{"Content-Type", "text/html; charset=utf-8"}},
                             fmt::format(kPage, title, kStyle, content));
}

}  // namespace

Response consent_page(std::string_view client_name, std::string_view suggested_login) {
  // The client's name comes from a request header and may hold markup, hence the escaping. Braces
  // in it do no harm, since the formatter does not expand its arguments again.
  return page(200, "Connecter cet ordinateur",
              fmt::format(kForm, xml_escape(client_name), xml_escape(suggested_login)));
}

Response granted_page() {
  return page(200, "Accès autorisé", "<p>Vous pouvez fermer cette page.</p>");
}

Response expired_page() {
  return page(404, "Lien expiré", "<p>Relancez la connexion depuis l'application.</p>");
}

Response unknown_user_page() {
  return page(403, "Compte inconnu", "<p>Revenez en arrière et vérifiez le nom du compte.</p>");
}

}  // namespace nimbrale::devserver
