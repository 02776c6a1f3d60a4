import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import { account, connected, disconnected } from "./support/states.js";
import { press, Refusal, sees } from "./support/window.js";

const ENTRIES = "#account-menu :is(button, label)";
const FILES = "Voir mes fichiers sur Nimbrale";
const SUPPORT = "Contacter le support";

pageTest("the menu and the footer follow the mode", connected(), async (page, program) => {
  await page.click("#account-btn");
  await sees(
    page,
    "#account-btn, .menu-head",
    "C Claire Martin",
    "Claire Martin claire@cabinet.example",
  );
  await sees(page, ENTRIES, FILES, "Démarrer avec Windows", SUPPORT, "Déconnecter ce PC");
  await sees(page, "#foot", "Connecteur Nimbrale 0.1.8 · ACCUEIL");

  await program.show(
    connected({ kind: "serveur", account: account({ display_name: "", login: "émile" }) }),
  );
  await sees(page, "#account-btn", "É émile");
  await sees(page, ENTRIES, FILES, SUPPORT, "Déconnecter ce serveur");
  await sees(page, "#foot", "Nimbrale Serveur 0.1.8 · ACCUEIL");
});

pageTest(
  "the menu closes on a web entry, a click elsewhere or its button",
  connected(),
  async (page, program) => {
    program.hold("open_web");
    for (const [close, ...commands] of [
      [() => press(page, FILES), ["open_web", { page: "" }]],
      [() => press(page, SUPPORT), ["open_web", { page: "support" }]],
      [() => page.click(".brand")],
      [() => page.click("#account-btn")],
    ]) {
      await page.click("#account-btn");
      await page.click(".menu-head");
      await close();
      await sees(page, "#account-menu");
      await program.received(["get_autostart", {}], ...commands);
    }
  },
);

pageTest(
  "the start-with-Windows switch shows what the program did",
  connected(),
  async (page, program) => {
    program.answers.get_autostart = true;
    await page.click("#account-btn");
    await program.received(["get_autostart", {}]);

    await page.click(".menu-toggle");
    await program.received(["set_autostart", { enabled: false }]);
    await sees(
      page,
      "#toast",
      "Nimbrale ne démarrera plus avec Windows : vos dossiers ne seront protégés qu'après l'avoir ouvert.",
    );

    program.answers.set_autostart = new Refusal("accès refusé");
    await page.click(".menu-toggle");
    await program.received(["set_autostart", { enabled: true }]);
    await sees(page, "#toast.err", "Accès refusé.");
    assert.equal(await page.isChecked("#autostart"), false);
  },
);

pageTest("logging out waits for a confirmation", connected(), async (page, program) => {
  const ask = async () => {
    await page.click("#account-btn");
    await press(page, "Déconnecter ce PC");
    await program.received(["get_autostart", {}]);
  };
  await ask();
  await sees(
    page,
    "#confirm :is(h2, p)",
    "Déconnecter ce PC ?",
    "La protection de vos dossiers s'arrête sur ce PC et son accès à Nimbrale est retiré. " +
      "Vos fichiers restent sur Nimbrale.",
  );
  await page.keyboard.press("Escape");
  await sees(page, "#confirm, #account-menu");
  await program.received();

  await ask();
  program.answers.get_state = disconnected();
  await press(page, "Déconnecter");
  await program.received(["logout", {}]);
  await sees(page, "h1", "Protégez vos dossiers sur Nimbrale");
});
