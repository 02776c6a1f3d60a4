import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import { connected, fileError, folder, MIB, NOW } from "./support/states.js";
import { press, Refusal, sees } from "./support/window.js";

const OFFLINE = { offline_since: NOW };
const UNPROVED_TEXT =
  "Nimbrale n'a pas pu revérifier ce fichier cette fois-ci ; sa copie est conservée et sera " +
  "revérifiée au prochain contrôle — accès refusé";
const AUTH_LOST = { auth_lost: true };
const withFolder = (changes, live) => connected({ folders: [folder(changes)], live });

pageTest(
  "the pill tells the most pressing thing about a folder",
  connected(),
  async (page, program) => {
    for (const [changes, live, level, text] of [
      [{ state: "new" }, {}, "sync", "En attente"],
      [{ state: "ok" }, {}, "ok", "Protégé"],
      [{ state: "ok", error_count: 1 }, {}, "warn", "Fichiers en attente"],
      [{ state: "ok", failure: "panne" }, {}, "err", "Échec"],
      [{ state: "ok" }, { running: false }, "warn", "En pause"],
      [{ state: "partial" }, {}, "warn", "Fichiers en attente"],
      [{ state: "error" }, {}, "err", "Échec"],
      [{ state: "confirm_deletions" }, {}, "warn", "Confirmation demandée"],
      [{ state: "quota_exceeded" }, {}, "err", "Espace plein"],
      [{ state: "ok" }, OFFLINE, "off", "Hors ligne"],
      [{ state: "root_missing" }, OFFLINE, "err", "Introuvable"],
      [{ state: "root_missing" }, { ...OFFLINE, ...AUTH_LOST }, "warn", "En pause"],
      [{ state: "error", busy: true }, AUTH_LOST, "sync", "Synchronisation"],
    ]) {
      await program.show(withFolder(changes, live));
      await sees(page, `.pill.lv-${level}`, text);
    }
  },
);

pageTest("a notice explains what the status box does not", connected(), async (page, program) => {
  const deletions = (lead) =>
    `${lead} disparu de ce dossier. Par sécurité, rien n'a été supprimé sur Nimbrale. Si vous les ` +
    "avez supprimés volontairement, confirmez. Sinon, restaurez-les depuis Nimbrale. " +
    "Restaurer les fichiers Confirmer les suppressions";
  const missing =
    "Ce dossier est introuvable sur le PC (disque débranché, dossier renommé ou déplacé ?). " +
    "Rien n'a été supprimé sur Nimbrale. Restaurer depuis Nimbrale Arrêter la protection";
  const full =
    "Votre espace Nimbrale est plein. Les nouveaux fichiers et les modifications ne sont plus " +
    "envoyés. Augmenter mon espace";
  const failed = { state: "error", last_error: "ancienne" };

  for (const [changes, live, ...notice] of [
    [{ state: "confirm_deletions", pending_deletions: 25 }, {}, deletions("25 fichiers ont")],
    [{ state: "confirm_deletions", pending_deletions: 1 }, {}, deletions("1 fichier a")],
    [{ state: "quota_exceeded", failure: "récente", pending_deletions: 25 }, {}, full],
    [{ ...failed, busy: true }, {}, "ancienne Nouvel essai automatique."],
    [{ ...failed, failure: "récente" }, {}, "récente Nouvel essai automatique."],
    [{ ...failed, state: "ok" }, {}],
    [failed, OFFLINE],
    [failed, AUTH_LOST],
    [{ state: "root_missing" }, OFFLINE, missing],
  ]) {
    await program.show(withFolder(changes, live));
    await sees(page, ".notice", ...notice);
  }
  await sees(page, ".folder-actions");
});

pageTest("a card tells its figures and the item in hand", connected(), async (page, program) => {
  await sees(
    page,
    ".facts > *, .progress",
    "120 fichiers · 3 Go",
    "Synchronisé : il y a 5 min",
    "Contrôle complet : il y a 3 h",
  );

  const item = (action, total = 0) => ({ action, rel: "a/b.txt", done: 700 * 1024, total });
  for (const [current, text, ...bar] of [
    [null, "Analyse du dossier…"],
    [item("scan"), "Analyse du dossier…"],
    [item("upload", MIB - 1), "Envoi de a/b.txt"],
    [item("upload", MIB), "Envoi de a/b.txt — 700 Ko / 1 Mo", "68%"],
    [item("upload", 2 * MIB), "Envoi de a/b.txt — 700 Ko / 2 Mo", "34%"],
    [item("verify"), "Vérification de a/b.txt"],
    [item("delete"), "Mise à la corbeille de a/b.txt"],
  ]) {
    await program.show(withFolder({ busy: true }, { current }));
    await sees(page, ".progress", text);
    assert.deepEqual(
      await page.$$eval(".progress .bar-fill", (bars) => bars.map((bar) => bar.style.width)),
      bar,
    );
  }
});

pageTest("an error list stays the way the user left it", connected(), async (page, program) => {
  const errors = [fileError("a/b.txt", "fichier verrouillé")];
  const showErrors = (error_count) => program.show(withFolder({ error_count, errors }));
  const toggle = () =>
    page.$eval(".errors", (list) => {
      list.querySelector("summary").click();
      return new Promise((resolve) => list.addEventListener("toggle", () => resolve()));
    });

  await showErrors(1);
  await sees(page, ".errors", "1 fichier pas encore envoyé");
  await toggle();
  await showErrors(0);
  await sees(page, ".errors");
  await showErrors(1234);
  await sees(
    page,
    ".errors",
    "1\u202f234 fichiers pas encore envoyés a/b.txt — fichier verrouillé",
  );
  await toggle();
  await showErrors(0);
  await showErrors(2);
  await sees(page, ".errors", "2 fichiers pas encore envoyés");
});

pageTest(
  "a file that the check could not prove is not told as unsent",
  connected(),
  async (page, program) => {
    const unsent = fileError("a.txt", "fichier verrouillé");
    const unproved = fileError("b.txt", UNPROVED_TEXT, true);
    const show = (error_count, unverified_count, errors) =>
      program.show(withFolder({ state: "partial", error_count, unverified_count, errors }));

    await show(3, 2, [unsent, unproved]);
    await sees(
      page,
      ".errors",
      "1 fichier pas encore envoyé",
      "2 fichiers envoyés mais pas revérifiés sur Nimbrale",
    );
    await sees(page, ".folder .pill", "Fichiers en attente");
    await page.click(".errors:nth-of-type(2) summary");
    await sees(
      page,
      ".errors",
      "1 fichier pas encore envoyé",
      "2 fichiers envoyés mais pas revérifiés sur Nimbrale b.txt — " + UNPROVED_TEXT,
    );

    await show(1, 1, [unproved]);
    await sees(
      page,
      ".errors",
      "1 fichier envoyé mais pas revérifié sur Nimbrale b.txt — " + UNPROVED_TEXT,
    );
    await sees(page, ".folder .pill", "Vérification incomplète");
  },
);

pageTest(
  "adding a folder is cancelled, refused, then done",
  connected({ folders: [] }),
  async (page, program) => {
    const answer = program.hold("add_folder");
    await sees(page, "#btn-sync");
    await page.click("#btn-add-empty");
    assert.ok(await page.isDisabled("#btn-add-empty"));
    await answer(null);
    await sees(page, "#toast");

    program.answers.get_state = connected();
    await page.click("#btn-add-empty");
    await answer(new Refusal("dossier introuvable"));
    await sees(page, "#toast.err, .folder", "dossier introuvable");

    await page.click("#btn-add");
    await answer({ name: "Documents", local_path: "C:\\Documents" });
    await sees(
      page,
      "#toast:not(.err)",
      "« Documents » est maintenant protégé. La première copie démarre.",
    );
    await sees(page, ".folder-name, #folders-empty", "Documents");
  },
);

pageTest("a toast stays six seconds, an error nine", connected(), async (page, program) => {
  for (const [answer, text, lifetime] of [
    [null, "Synchronisation lancée.", 6000],
    [new Refusal("panne"), "panne", 9000],
  ]) {
    program.answers.sync_now = answer;
    // The second toast must not inherit the first one's timer.
    for (const wait of [3000, lifetime - 1]) {
      await press(page, "Synchroniser maintenant");
      await program.received(["sync_now", {}]);
      await page.clock.runFor(wait);
      await sees(page, "#toast", text);
    }
    await page.clock.runFor(1);
    await sees(page, "#toast");
  }
});

const photos = folder({
  id: 7,
  name: "Photos",
  state: "confirm_deletions",
  pending_deletions: 25,
  held_revision: 4,
});
const twoFolders = connected({ folders: [folder(), photos] });
const SECOND_CARD = ".folder:nth-child(2)";

pageTest("a folder opens from its path and from its button", twoFolders, async (page, program) => {
  for (const label of [photos.local_path, "Ouvrir le dossier"]) {
    await press(page, label, SECOND_CARD);
    await program.received(["open_path", { path: photos.local_path }]);
  }
});

pageTest(
  "a destructive action runs once, and only when confirmed",
  twoFolders,
  async (page, program) => {
    for (const { label, title, text, yes, command, args } of [
      {
        label: "Confirmer les suppressions",
        title: "Confirmer la suppression de 25 fichiers ?",
        text:
          "Ils seront aussi retirés de « Photos » sur Nimbrale et placés dans la corbeille " +
          "Nimbrale, d'où vous pourrez encore les récupérer.",
        yes: "Confirmer",
        command: "confirm_deletions",
        args: { id: 7, count: 25, revision: 4 },
      },
      {
        label: "Arrêter la protection",
        title: "Arrêter la protection de « Photos » ?",
        text:
          "Les fichiers déjà copiés restent sur Nimbrale. Les prochaines modifications de ce " +
          "dossier ne seront plus protégées.",
        yes: "Arrêter la protection",
        command: "remove_folder",
        args: { id: 7 },
      },
    ]) {
      await press(page, label, SECOND_CARD);
      await page.mouse.click(5, 5);
      await sees(page, "#confirm :is(h2, p, .btn-danger)", title, text, yes);
      await press(page, "Annuler");
      await program.received();

      const { polls } = program;
      await press(page, label, SECOND_CARD);
      await press(page, yes, "#confirm");
      await program.received([command, args]);
      assert.equal(program.polls, polls + 1);
    }
    await sees(page, "#toast", "« Photos » n'est plus protégé. Ses fichiers restent sur Nimbrale.");
  },
);

pageTest("a confirmation answers the list that it showed", twoFolders, async (page, program) => {
  // Held again while the question was open: with more files, or with as many but others.
  for (const count of [120, 25]) {
    await program.show(twoFolders);
    await press(page, "Confirmer les suppressions");
    await program.show(
      connected({ folders: [{ ...photos, pending_deletions: count, held_revision: 5 }] }),
    );
    await press(page, "Confirmer", "#confirm");
    await sees(page, "#confirm-title", `Confirmer la suppression de ${count} fichiers ?`);
    await program.received();
    await press(page, "Confirmer", "#confirm");
    await program.received(["confirm_deletions", { id: 7, count, revision: 5 }]);
  }
});

pageTest(
  "files that a restore left are given up only when confirmed",
  connected(),
  async (page, program) => {
    for (const { n, label, title, text } of [
      {
        n: 907,
        label: "Ne pas les restaurer",
        title: "Ne pas restaurer ces 907 fichiers ?",
        text:
          "La prochaine synchronisation les considérera comme supprimés de ce PC et les placera " +
          "dans la corbeille Nimbrale, d'où vous pourrez encore les récupérer.",
      },
      {
        n: 1,
        label: "Ne pas le restaurer",
        title: "Ne pas restaurer ce fichier ?",
        text:
          "La prochaine synchronisation le considérera comme supprimé de ce PC et le placera " +
          "dans la corbeille Nimbrale, d'où vous pourrez encore le récupérer.",
      },
    ]) {
      await program.show(withFolder({ state: "partial", unrestored: n, unrestored_revision: 6 }));
      await press(page, label, ".notice");
      await sees(page, "#confirm :is(h2, p, .btn-danger)", title, text, label);
      await press(page, "Annuler");
      await program.received();

      const { polls } = program;
      await press(page, label, ".notice");
      await press(page, label, "#confirm");
      await program.received(["forget_unrestored", { id: 1, count: n, revision: 6 }]);
      assert.equal(program.polls, polls + 1);
    }
  },
);

pageTest(
  "a folder being restored, or left half restored, says so",
  connected(),
  async (page, program) => {
    const live = {
      busy_folder: 1,
      current: { action: "restore", rel: "Clients/a.txt", done: 3, total: 10 },
    };
    // Whatever its last pass recorded, a folder that files come back into is neither missing nor
    // emptied by the user.
    for (const state of ["root_missing", "confirm_deletions"]) {
      await program.show(
        withFolder({ state, pending_deletions: 25, busy: true, restoring: true }, live),
      );
      await sees(
        page,
        ".folder .pill, .progress-text",
        "Restauration",
        "Restauration : 3 / 10 fichiers restaurés",
      );
      await sees(page, ".notice");
      await sees(
        page,
        ".folder-actions button",
        "Restaurer…",
        "Ouvrir le dossier",
        "Arrêter la protection",
      );
    }

    await program.show(withFolder({ state: "partial", unrestored: 907 }));
    await sees(page, ".folder .pill", "Restauration incomplète");
    await sees(
      page,
      ".notice",
      "907 fichiers n'ont pas encore été restaurés. La restauration a été interrompue avant sa " +
        "fin. Rien n'a été supprimé sur Nimbrale : ils y restent. Relancez la restauration : " +
        "seuls les fichiers manquants seront récupérés. Relancer la restauration Ne pas les " +
        "restaurer",
    );
    program.answers.list_remote = [];
    await press(page, "Relancer la restauration");
    await program.received(["list_remote", { id: 1, rel: "" }]);
    await sees(page, "#restore-title", "Restaurer « Documents »");
  },
);
