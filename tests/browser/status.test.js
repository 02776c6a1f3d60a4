import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import { account, connected, folder, GIB, HOUR, NOW } from "./support/states.js";
import { press, sees } from "./support/window.js";

const OFFLINE = { level: "off", title: "Hors ligne", detail: "Injoignable." };

pageTest(
  "the detail tells the oldest success or the next attempt",
  connected(),
  async (page, program) => {
    const synchronised = (...times) => ({
      overall: { detail: "Vérifié." },
      folders: times.map((last_success_at, id) => folder({ id, last_success_at })),
    });
    const retryIn = (seconds) => ({ overall: OFFLINE, live: { retry_at: NOW + seconds } });

    for (const [changes, detail] of [
      [
        synchronised(NOW, NOW - 3 * HOUR),
        "Dernière synchronisation complète : il y a 3 h. Vérifié.",
      ],
      [synchronised(NOW, null), "Vérifié."],
      [retryIn(59), "Injoignable. Nouvel essai dans 59 s."],
      [retryIn(60), "Injoignable. Nouvel essai dans 1 min."],
      [retryIn(61), "Injoignable. Nouvel essai dans 2 min."],
      [retryIn(0), "Injoignable."],
      [{ ...retryIn(30), overall: { level: "warn", title: "Autre", detail: "Autre." } }, "Autre."],
    ]) {
      await program.show(connected(changes));
      await sees(page, "#status-detail", detail);
    }
  },
);

pageTest("a wait that the server asks for is told as one", connected(), async (page, program) => {
  // In Paris, where the page is shown, a winter's day at 14:05.
  const fivePastTwo = Date.UTC(2024, 0, 15, 13, 5) / 1000;
  const overall = { level: "sync", title: "Nimbrale demande d'attendre", detail: "Attente." };
  await program.show(connected({ overall, live: { wait_until: fivePastTwo } }));
  await sees(page, "#status-detail", "Nimbrale demande d'attendre ; prochain envoi à 14 h 05.");
  await sees(page, ".folder .pill", "En attente");
});

pageTest("each level shows its own icon only", connected(), async (page, program) => {
  for (const level of ["ok", "sync", "warn", "off"]) {
    await program.show(connected({ overall: { level } }));
    assert.equal(
      await page.locator(".status-icon svg:visible").getAttribute("class"),
      `icon i-${level}`,
    );
  }
});

pageTest(
  "the status box offers the way out of each trouble",
  connected(),
  async (page, program) => {
    await sees(page, "#status button");
    await program.show(
      connected({ overall: OFFLINE, live: { auth_lost: true, engine_error: "x" } }),
    );
    await sees(page, "#status button", "Reconnecter ce PC", "Réessayer", "Réessayer maintenant");

    await press(page, "Reconnecter ce PC");
    await sees(
      page,
      "#toast",
      "Connectez-vous dans la page Nimbrale ouverte dans votre navigateur.",
    );
    await press(page, "Réessayer maintenant");
    await sees(page, "#toast", "Synchronisation lancée.");

    program.answers.get_state = connected({ overall: { title: "Espace Nimbrale plein" } });
    await press(page, "Réessayer");
    await sees(page, "#status button", "Augmenter mon espace");
    await press(page, "Augmenter mon espace");
    await program.received(
      ["reconnect", {}],
      ["sync_now", {}],
      ["restart_engine", {}],
      ["open_web", { page: "offre" }],
    );
  },
);

pageTest("the account's space is drawn when it has a limit", connected(), async (page, program) => {
  await program.show(connected({ folders: [folder(), folder({ id: 2, bytes: GIB / 2 })] }));
  await sees(page, "#space-text", "42 Go utilisés sur 100 Go · 58 Go libres");
  await sees(page, "#space-note", "Dont ce PC : 3,5 Go (dossiers protégés)");

  for (const [used, width, classes] of [
    [0, "1%", "bar-fill"],
    [84, "84%", "bar-fill"],
    [85, "85%", "bar-fill high"],
    [98, "98%", "bar-fill full"],
    [130, "100%", "bar-fill full"],
  ]) {
    await program.show(connected({ account: account({ used, total: 100 }), folders: [] }));
    const bar = await page.$eval("#space-bar", (bar) => [bar.style.width, bar.className]);
    assert.deepEqual(bar, [width, classes]);
  }
  await sees(page, "#space-note");

  for (const total of [null, 0]) {
    await program.show(connected({ account: account({ total }) }));
    await sees(page, "#space");
  }
});
