import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import { connected, disconnected, LOGIN_URL } from "./support/states.js";
import { press, sees } from "./support/window.js";

const CONTROLS = "button, a";
const SUPPORT = "Contacter le support";
const IDLE = ["Se connecter à Nimbrale", SUPPORT];
const WAITING = ["Ouvrir la page", "Copier le lien", "Annuler", SUPPORT];
const waiting = disconnected({ login_url: LOGIN_URL });

pageTest(
  "a login starts, is cancelled, fails, then succeeds",
  disconnected(),
  async (page, program) => {
    await sees(page, "h1", "Protégez vos dossiers sur Nimbrale");
    await sees(page, CONTROLS, ...IDLE);
    await sees(page, "#login-error");

    program.answers.get_state = waiting;
    await press(page, "Se connecter à Nimbrale");
    await sees(page, CONTROLS, ...WAITING);
    await press(page, "Ouvrir la page");
    await press(page, SUPPORT);
    assert.doesNotMatch(page.url(), /#/);

    program.answers.get_state = disconnected();
    await press(page, "Annuler");
    await sees(page, CONTROLS, ...IDLE);
    await program.received(
      ["login_start", {}],
      ["open_login_page", {}],
      ["open_web", { page: "support" }],
      ["login_cancel", {}],
    );

    await program.show(disconnected({ login_error: "délai dépassé" }));
    await sees(page, "#login-error", "délai dépassé");
    await sees(page, CONTROLS, ...IDLE);

    await program.show(connected());
    await sees(page, "h1", "Tous vos dossiers sont protégés");
  },
);

pageTest(
  "an unreachable service replaces every login control",
  connected(),
  async (page, program) => {
    const service_error = "le service Nimbrale n'est pas démarré";
    await program.show({
      ...waiting,
      kind: "serveur",
      login_error: "délai dépassé",
      service_error,
    });
    await sees(page, "h1", "Protégez les dossiers de ce serveur sur Nimbrale");
    await sees(page, CONTROLS, SUPPORT);
    await sees(
      page,
      "#login-error",
      "Le service Nimbrale n'est pas démarré. Vérifiez qu'il est démarré (Services Windows → " +
        "« Nimbrale Serveur ») ; cette fenêtre se reconnecte d'elle-même.",
    );
  },
);

pageTest("the login link is copied, or else shown", waiting, async (page) => {
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await press(page, "Copier le lien");
  await sees(page, "#toast", "Lien copié : collez-le dans votre navigateur.");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), LOGIN_URL);

  await page.evaluate(() => (navigator.clipboard.writeText = () => Promise.reject(new Error())));
  await press(page, "Copier le lien");
  await sees(page, "#toast:not(.err)", LOGIN_URL);
});
