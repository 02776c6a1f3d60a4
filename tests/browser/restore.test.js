import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import {
  connected,
  DAY,
  disconnected,
  folder,
  HOUR,
  NOW,
  remoteDir,
  remoteFile,
  restored,
  trashItem,
  version,
} from "./support/states.js";
import { MINIMUM_SIZE, press, Refusal, sees } from "./support/window.js";

const state = connected({
  folders: [folder(), folder({ id: 2, name: "Photos", state: "root_missing" })],
});
const TREE = {
  "": [remoteDir("Clients"), remoteFile("a.txt"), remoteFile("b.txt")],
  Clients: [remoteDir("Clients/Durand"), remoteFile("Clients/devis.pdf")],
  "Clients/Durand": [],
};
const NAMES = ".row-name, .list-msg";
const FILES_TAB = "Fichiers sur Nimbrale";
const TRASH_TAB = "Éléments supprimés";
const rowOf = (name) => `.row:has-text("${name}")`;
const baseOf = (rel) => rel.slice(rel.lastIndexOf("/") + 1);

/** Starts with the dialog open on the root of "Documents". */
function restoreTest(name, body) {
  pageTest(name, state, async (page, program) => {
    program.answers.list_remote = ({ rel }) => TREE[rel];
    await press(page, "Restaurer…");
    await program.received(["list_remote", { id: 1, rel: "" }]);
    await body(page, program);
  });
}

restoreTest("the remote folder is browsed by its rows and crumbs", async (page, program) => {
  await sees(page, NAMES, "Tout le dossier protégé", "Clients", "a.txt", "b.txt");
  await press(page, "Clients");
  await sees(
    page,
    ".row",
    "Tout ce dossier Restaurer",
    "Durand Restaurer",
    "devis.pdf 2 Ko · aujourd'hui à 15:30 Versions Restaurer",
  );
  await press(page, "Durand");
  await sees(page, "#crumbs", "Documents › Clients › Durand");
  await sees(page, NAMES, "Ce dossier est vide sur Nimbrale.");
  await press(page, "Clients");
  await sees(page, NAMES, "Tout ce dossier", "Durand", "devis.pdf");

  program.answers.list_remote = new Refusal("serveur injoignable");
  await press(page, "Documents");
  await sees(page, `${NAMES}, #toast`, "Serveur injoignable.");
});

restoreTest("the message tells what a restore did, until it is read", async (page, program) => {
  const beside = "à côté de la version du PC";
  for (const [rel, report, message] of [
    ["a.txt", { files: 1 }, "« a.txt » restauré."],
    ["a.txt", { files: 1, beside: 1 }, `« a.txt » restauré (copie placée ${beside}).`],
    [
      "a.txt",
      { files: 0, identical: 1 },
      "« a.txt » : déjà identique sur ce PC, rien à restaurer.",
    ],
    [
      "Clients",
      { files: 0, identical: 1001 },
      "« Clients » : 1\u202f001 fichiers déjà identiques sur ce PC, rien à restaurer.",
    ],
    ["Clients", { files: 0 }, "« Clients » : 0 fichier restauré."],
    ["Clients", { files: 1, identical: 1 }, "« Clients » : 1 fichier restauré, 1 déjà identique."],
    [
      "",
      { files: 3, beside: 2 },
      `« Documents » : 3 fichiers restaurés (2 copies placées ${beside}).`,
    ],
    [
      "",
      { files: 607, identical: 1394 },
      "« Documents » : 607 fichiers restaurés, 1\u202f394 déjà identiques.",
    ],
  ]) {
    program.answers.restore = restored(report);
    await press(page, "Restaurer", rowOf(rel || "Tout le dossier"));
    await program.received(["restore", { id: 1, rel, elsewhere: false }]);
    await sees(page, "#toast span", message);
  }
  await page.clock.runFor(60_000);
  await sees(
    page,
    "#toast span",
    "« Documents » : 607 fichiers restaurés, 1\u202f394 déjà identiques.",
  );
  await press(page, "Ouvrir le dossier", "#toast");
  await program.received(["open_path", { path: restored().open }]);
  await sees(page, "#toast");
});

restoreTest("a missing folder is made again at its own place by default", async (page, program) => {
  await page.mouse.click(5, 5);
  await press(page, "Restaurer depuis Nimbrale");
  await sees(page, "#restore-title", "Restaurer « Photos »");
  await sees(
    page,
    "#restore-place",
    "« Photos » est introuvable à sa place (C:\\Users\\Claire\\Photos) : restauré, il y sera " +
      "recréé. S'il est sur un disque débranché ou a été déplacé, rebranchez ou remettez-le " +
      "plutôt. Pour le restaurer ailleurs, cochez « Restaurer dans un autre dossier ».",
  );
  assert.equal(await page.isChecked("#elsewhere"), false);

  const answer = program.hold("restore");
  await page.check("#elsewhere");
  await press(page, "Restaurer", rowOf("a.txt"));
  await sees(page, "button:disabled", "Restaurer");
  await answer(null);
  await sees(page, "button:disabled, #toast");
  await program.received(
    ["list_remote", { id: 2, rel: "" }],
    ["restore", { id: 2, rel: "a.txt", elsewhere: true }],
  );

  await page.getByLabel("Fermer").click();
  await press(page, "Restaurer…");
  await sees(page, "#restore-place");
  assert.equal(await page.isChecked("#elsewhere"), false);
});

restoreTest("a restore is begun again where it was cut", async (page, program) => {
  await page.keyboard.press("Escape");
  await program.show(
    connected({ folders: [folder({ state: "partial", unrestored: 7, unrestored_at: "Clients" })] }),
  );
  await press(page, "Relancer la restauration");
  await program.received(["list_remote", { id: 1, rel: "Clients" }]);
  await sees(page, "#crumbs", "Documents › Clients");
});

restoreTest("a previous version is picked from the newest down", async (page, program) => {
  const rel = "Clients/devis.pdf";
  program.answers.versions = [version("100", NOW - DAY), version("200", NOW - HOUR, 512)];
  await press(page, "Clients");
  await press(page, "Versions", rowOf("devis.pdf"));
  await program.received(["list_remote", { id: 1, rel: "Clients" }], ["versions", { id: 1, rel }]);
  await sees(
    page,
    "#crumbs, #versions-title, .row",
    "Versions précédentes de « devis.pdf »",
    "Version enregistrée aujourd'hui à 14:30 512 octets Restaurer cette version",
    "Version enregistrée hier à 15:30 2 Ko Restaurer cette version",
  );

  for (const path of ["C:\\Clients\\devis (2).pdf", "/home/devis (2).pdf"]) {
    program.answers.restore_version = path;
    await press(page, "Restaurer cette version", rowOf("hier"));
    await sees(page, "#toast span", "Version restaurée : devis (2).pdf");
    await press(page, "Afficher");
    await program.received(
      ["restore_version", { id: 1, rel, version: "100", elsewhere: false }],
      ["open_path", { path }],
    );
  }

  await press(page, "← Retour");
  await program.received(["list_remote", { id: 1, rel: "Clients" }]);
  await sees(page, NAMES, "Tout ce dossier", "Durand", "devis.pdf");
});

restoreTest("a deleted item comes back and leaves the trash", async (page, program) => {
  const rel = "Clients/Durand/bail.pdf";
  program.answers.trash = [trashItem("41", rel), trashItem("42", "Vieux", { is_dir: true })];
  await press(page, TRASH_TAB);
  await program.received(["trash", { id: 1 }]);
  await sees(
    page,
    '[aria-selected="true"], .row',
    TRASH_TAB,
    "bail.pdf dans Clients/Durand supprimé hier à 15:30 Récupérer",
    "Vieux supprimé hier à 15:30 Récupérer",
  );

  Object.assign(program.answers, { undelete: restored(), trash: [] });
  await press(page, "Récupérer", rowOf("bail.pdf"));
  await program.received(
    ["undelete", { id: 1, item: "41", rel, elsewhere: false }],
    ["trash", { id: 1 }],
  );
  await sees(page, "#toast span", "« bail.pdf » récupéré.");
  await sees(page, NAMES, "Aucun élément supprimé.");

  await press(page, FILES_TAB);
  await program.received();
  await sees(page, NAMES, "Tout le dossier protégé", "Clients", "a.txt", "b.txt");
});

restoreTest("a recovery that outlasts the dialog reloads nothing", async (page, program) => {
  program.answers.trash = [trashItem("41", "c.txt")];
  const answer = program.hold("undelete");
  await press(page, TRASH_TAB);
  await press(page, "Récupérer");
  await program.received(
    ["trash", { id: 1 }],
    ["undelete", { id: 1, item: "41", rel: "c.txt", elsewhere: false }],
  );
  await page.keyboard.press("Escape");
  await answer(restored());
  await sees(page, "#toast span", "« c.txt » récupéré.");
  await program.received();
});

restoreTest("a superseded listing is dropped", async (page, program) => {
  const answer = program.hold("list_remote");
  await press(page, "Clients");
  await press(page, "Documents");
  await answer(new Refusal("trop tard"));
  await sees(page, NAMES, "Lecture de Nimbrale…");

  // The same path, but in another protected folder.
  await page.keyboard.press("Escape");
  await press(page, "Restaurer depuis Nimbrale");
  await answer([remoteFile("document.txt")]);
  await sees(page, NAMES, "Lecture de Nimbrale…");

  // A look at the trash supersedes nothing in the other tab.
  program.answers.trash = [];
  await press(page, TRASH_TAB);
  await answer([remoteFile("photo.jpg")]);
  await press(page, FILES_TAB);
  await sees(page, NAMES, "Tout le dossier protégé", "photo.jpg");
});

restoreTest("one file's versions are never drawn under another's name", async (page, program) => {
  const answer = program.hold("versions");
  await press(page, "Versions", rowOf("a.txt"));
  await press(page, "← Retour");
  await press(page, "Versions", rowOf("b.txt"));
  await answer([version("100", NOW)]);
  await sees(page, NAMES, "Lecture des versions…");
  await answer([]);
  await sees(
    page,
    NAMES,
    "Aucune version précédente : ce fichier n'a pas été modifié depuis son envoi.",
  );
});

restoreTest("one folder's trash is never drawn under another's name", async (page, program) => {
  const answer = program.hold("trash");
  await press(page, TRASH_TAB);
  await page.keyboard.press("Escape");
  await press(page, "Restaurer depuis Nimbrale");
  await press(page, TRASH_TAB);
  await answer([trashItem("1", "document.txt")]);
  await sees(page, NAMES, "Lecture de la corbeille…");
  await answer([trashItem("2", "photo.jpg")]);
  await sees(page, NAMES, "photo.jpg");
});

const RESTORING = {
  busy_folder: 1,
  current: { action: "restore", rel: "Clients/devis.pdf", done: 412, total: 1000 },
};
const LIVE_LINE = "#restore-live";

restoreTest("a restore under way shows itself, and a list waits for it", async (page, program) => {
  // A restore that this window started: it shows before the live state tells its count.
  const answer = program.hold("restore");
  await press(page, "Restaurer", rowOf("a.txt"));
  await sees(page, LIVE_LINE, "Restauration en cours…");
  await program.show(connected({ folders: state.folders, live: RESTORING }));
  await sees(
    page,
    LIVE_LINE,
    "Restauration en cours dans « Documents » : 412 / 1\u202f000 fichiers restaurés Clients/devis.pdf",
  );
  await answer(restored());

  // The message of its end takes a place of its own: it covers none of the dialog's controls.
  const [message, ...controls] = await Promise.all(
    ["#toast", "#restore-live", "#restore-foot", ".dialog-body"].map((box) =>
      page.locator(box).boundingBox(),
    ),
  );
  for (const box of controls) {
    const apart = message.y >= box.y + box.height || box.y >= message.y + message.height;
    assert.ok(apart, `${JSON.stringify(message)} covers ${JSON.stringify(box)}`);
  }

  // A dialog opened during someone else's restore says why its list is slow to come.
  await page.keyboard.press("Escape");
  const list = program.hold("list_remote");
  await press(page, "Restaurer…");
  await sees(
    page,
    `${LIVE_LINE} strong, ${LIVE_LINE} .small:not(.muted)`,
    "Restauration en cours dans « Documents » : 412 / 1\u202f000 fichiers restaurés",
    "La liste s'affichera à la fin de cette restauration.",
  );
  await program.show(connected({ folders: state.folders }));
  await sees(page, `${LIVE_LINE}`);
  await list(TREE[""]);
  await sees(page, NAMES, "Tout le dossier protégé", "Clients", "a.txt", "b.txt");
});

restoreTest(
  "a list asked for during the user's own restore says why it waits",
  async (page, program) => {
    const answer = program.hold("restore");
    await press(page, "Restaurer", rowOf("a.txt"));
    await program.show(connected({ folders: state.folders, live: RESTORING }));
    const list = program.hold("list_remote");
    await press(page, "Clients");
    await sees(
      page,
      `${LIVE_LINE} .small:not(.muted)`,
      "La liste s'affichera à la fin de cette restauration.",
    );
    await answer(restored());
    await list(TREE.Clients);
    await sees(page, `${LIVE_LINE} .small:not(.muted)`);
  },
);

pageTest(
  "a service that stops during a restore closes the dialog and says what to do",
  connected({ kind: "serveur" }),
  async (page, program) => {
    program.answers.list_remote = TREE[""];
    await press(page, "Restaurer…");
    const answer = program.hold("restore");
    await press(page, "Restaurer", rowOf("a.txt"));
    await program.show(connected({ kind: "serveur", live: RESTORING }));

    const error = "le service Nimbrale ne répond pas";
    const down = disconnected({ kind: "serveur", service_error: error });
    program.answers.get_state = down;
    await answer(new Refusal("la restauration a été interrompue ; relancez la restauration"));
    await program.show(down);
    const advice =
      "Le service Nimbrale ne répond pas. La restauration en cours n'a pas pu se terminer. " +
      "Redémarrez le service Nimbrale (Services Windows → « Nimbrale Serveur »), puis relancez la " +
      "restauration : seuls les fichiers manquants seront récupérés.";
    await sees(page, "#restore, #toast, #login-error", advice);
    await page.clock.runFor(60_000);
    await sees(page, "#restore, #toast, #login-error", advice);

    await program.show(connected({ kind: "serveur" }));
    await sees(page, "#login-error, #toast");
  },
);

const LONG = "Attestation d'assurance responsabilité civile professionnelle";
const longNames = Array.from(
  { length: 30 },
  (_, n) => `Archives réglementaires/Exercice comptable clos le 31 décembre ${n}/${LONG} ${n}.pdf`,
);

/** The names and places that the dialog shows only in part. */
const cutNames = (page) =>
  page.$$eval(".row-name > *, .crumb, #restore-title", (boxes) =>
    boxes.filter((box) => box.scrollWidth > box.clientWidth).map((box) => box.textContent),
  );

restoreTest("long names are read whole in both tabs", async (page, program) => {
  await page.setViewportSize(MINIMUM_SIZE);
  program.answers.list_remote = ({ rel }) =>
    rel === "" ? [remoteDir(LONG)] : longNames.slice(0, 5).map((name) => remoteFile(name));
  await press(page, "Documents");
  await press(page, LONG);
  await sees(page, ".row-name", "Tout ce dossier", ...longNames.slice(0, 5).map(baseOf));
  assert.deepEqual(await cutNames(page), []);

  program.answers.trash = longNames.map((rel, n) => trashItem(String(n), rel));
  await press(page, TRASH_TAB);
  await page.waitForSelector("#trash-list .row");
  assert.deepEqual(await cutNames(page), []);
});

restoreTest("a recovery leaves every other row where it was", async (page, program) => {
  const items = longNames.map((rel, n) => trashItem(String(n), rel));
  program.answers.trash = items;
  await press(page, TRASH_TAB);
  const rows = page.locator("#trash-list .row");
  await rows.nth(20).scrollIntoViewIfNeeded();
  const before = await page.$eval(".dialog-body", (body) => body.scrollTop);
  assert.ok(before > 0);
  const places = () => rows.evaluateAll((all) => all.map((row) => row.offsetTop));
  const placesBefore = await places();

  Object.assign(program.answers, { undelete: restored(), trash: items.toSpliced(20, 1) });
  await press(page, "Récupérer", rowOf(`${LONG} 20.pdf`));
  await program.received(
    ["trash", { id: 1 }],
    ["undelete", { id: 1, item: "20", rel: longNames[20], elsewhere: false }],
    ["trash", { id: 1 }],
  );
  await sees(page, `${rowOf(`${LONG} 20.pdf`)} button:disabled`, "Récupéré");
  assert.equal(await page.$eval(".dialog-body", (body) => body.scrollTop), before);
  assert.deepEqual(await places(), placesBefore);

  // Looked at afresh, the trash lists only what is left in it.
  await press(page, FILES_TAB);
  await press(page, TRASH_TAB);
  await sees(page, `${rowOf(`${LONG} 20.pdf`)}`);
});
