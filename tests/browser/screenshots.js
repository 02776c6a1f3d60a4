// Pictures every screen, in both colour schemes and at both ends of the window's size, for a person
// to look through after a change of style: `npm run screenshots -- FOLDER`.
import { join } from "node:path";
import { withScriptedWindow } from "./support/scripted.js";
import {
  account,
  connected,
  DAY,
  disconnected,
  fileError,
  folder,
  GIB,
  HOUR,
  LOGIN_URL,
  MIB,
  NOW,
  remoteDir,
  remoteFile,
  restored,
  trashItem,
  version,
} from "./support/states.js";
import { DEFAULT_SIZE, MINIMUM_SIZE, press, Refusal } from "./support/window.js";

/** The backend's texts come typeset: no line begins with « : ; ? ! » » or ends with « «. */
const typeset = (text) => text.replace(/ (?=[:;?!»])/g, "\u00a0").replace(/« /g, "«\u00a0");

const documents = folder({ files: 4812 });
const accounts = (changes) =>
  folder({ id: 2, name: "Comptabilité", files: 936, bytes: 712 * MIB, ...changes });
const healthy = connected({ folders: [documents, accounts()] });
const warning = (title, detail, changes) =>
  connected({
    overall: { level: "warn", title: typeset(title), detail: typeset(detail) },
    ...changes,
  });
const openRestore = (page) =>
  page.locator('.folder:first-child [data-act="restore"]').first().click();

// A restore of 1,001 files into "Documents", which had lost its folder: 412 handled, 394 of them
// found already there. While files come back the backend shows the folder as partial.
const restoring = connected({
  overall: {
    level: "sync",
    title: "Restauration en cours…",
    detail: typeset(
      "« Documents » : 412 / 1\u202f001\u00a0fichiers : 18 restaurés, 394 déjà identiques",
    ),
  },
  live: {
    busy_folder: 1,
    current: {
      action: "restore",
      rel: "Clients/Durand/Contrat.pdf",
      done: 412,
      total: 1001,
      identical: 394,
    },
  },
  folders: [
    folder({ files: 4812, state: "partial", busy: true, restoring: true, unrestored: 589 }),
    accounts(),
  ],
});
const LONG = "Attestation d'assurance responsabilité civile professionnelle";
const longTrash = Array.from({ length: 50 }, (_, n) =>
  trashItem(
    String(n),
    `Archives réglementaires/Exercice comptable clos le 31 décembre ${2015 + (n % 10)}/${LONG} ${2015 + n} - signée.pdf`,
  ),
);

const ANSWERS = {
  get_autostart: true,
  list_remote: [
    remoteDir("Clients"),
    remoteDir("Modèles de courrier"),
    remoteFile("Bail commercial.pdf", 1.4 * MIB, NOW - 99 * DAY),
    remoteFile("Devis 2025-041.docx", 48_000, NOW - 2 * HOUR),
    remoteFile("Planning.xlsx", 212_000, NOW - DAY - HOUR),
  ],
  versions: [version("1", NOW - 3 * HOUR), version("2", NOW - 400 * DAY)],
  trash: [
    trashItem("1", "Clients/Durand/Contrat.pdf"),
    trashItem("2", "Anciens devis", { is_dir: true }),
  ],
  undelete: restored(),
  restore: restored({ files: 607, identical: 394 }),
  add_folder: new Refusal("ce dossier est déjà protégé"),
};

/** Answers the restore that the user started on the screen before. */
let answerRestore = null;

/** By name: the state, then what the user does. */
const SCREENS = {
  welcome: [disconnected()],
  "welcome-waiting": [disconnected({ login_url: LOGIN_URL })],
  "welcome-service-down": [
    disconnected({ kind: "serveur", service_error: "le service Nimbrale n'est pas démarré" }),
  ],
  empty: [
    warning("Aucun dossier protégé", "Ajoutez les dossiers à protéger sur Nimbrale.", {
      folders: [],
    }),
  ],
  protected: [healthy],
  menu: [healthy, (page) => page.click("#account-btn")],
  refusal: [healthy, (page) => page.click("#btn-add")],
  sending: [
    connected({
      overall: { level: "sync", title: "Synchronisation en cours…", detail: "Envoi de Bilan.zip" },
      live: { current: { action: "upload", rel: "Bilan.zip", done: 62 * MIB, total: 148 * MIB } },
      folders: [accounts({ busy: true }), documents],
    }),
  ],
  offline: [
    connected({
      overall: { level: "off", title: "Hors ligne", detail: "Nimbrale est injoignable." },
      live: { offline_since: NOW, retry_at: NOW + 240 },
      account: account({ used: 90 * GIB, free: 10 * GIB }),
    }),
  ],
  stopped: [
    warning("Le connecteur ne peut pas démarrer", "base locale du connecteur indisponible", {
      live: { running: false, engine_error: "base locale du connecteur indisponible" },
    }),
  ],
  "space-full": [
    warning("Espace Nimbrale plein", "Les nouveaux fichiers ne sont plus envoyés.", {
      account: account({ used: 100 * GIB, free: 0 }),
      folders: [accounts({ state: "quota_exceeded" })],
    }),
  ],
  deletions: [
    warning(
      "Confirmation demandée",
      "De nombreux fichiers ont disparu de « Comptabilité ». Rien n'a été supprimé sur Nimbrale : " +
        "vérifiez puis confirmez.",
      { folders: [accounts({ state: "confirm_deletions", pending_deletions: 812 }), documents] },
    ),
  ],
  // After a cut restore, as the backend gives it: the question is answered, the files are owed.
  "restore-cut": [
    warning(
      "607 fichiers non restaurés",
      "Leur copie reste sur Nimbrale : relancez la restauration dans « Documents ».",
      {
        folders: [
          folder({ files: 1001, state: "partial", unrestored: 607, unrestored_at: "Clients" }),
          accounts(),
        ],
      },
    ),
  ],
  failures: [
    warning(
      "Dossier introuvable",
      "« Documents » est introuvable sur ce PC (disque débranché, dossier déplacé ?). Rien n'a " +
        "été supprimé sur Nimbrale.",
      {
        folders: [
          folder({ state: "root_missing" }),
          accounts({
            state: "error",
            last_error: "Nimbrale a répondu par une erreur",
            error_count: 1,
            errors: [fileError("2025/Grand livre.xlsx", "fichier ouvert dans un autre programme")],
          }),
        ],
      },
    ),
    async (page) => {
      await page.click(".errors summary");
      await page.locator("#foot").scrollIntoViewIfNeeded();
    },
  ],
  unverified: [
    warning(
      "2 fichiers non revérifiés",
      "Ils ont été envoyés, mais Nimbrale n'a pas pu les vérifier de nouveau. La vérification " +
        "sera refaite au prochain contrôle quotidien.",
      {
        folders: [
          accounts({
            state: "partial",
            error_count: 2,
            unverified_count: 2,
            errors: [
              fileError(
                "2025/Bilan.pdf",
                "Nimbrale n'a pas pu revérifier ce fichier cette fois-ci ; sa copie est conservée et sera revérifiée au prochain contrôle — fichier verrouillé sur Nimbrale",
                true,
              ),
              fileError(
                "2025/Grand livre.xlsx",
                "Nimbrale n'a pas pu revérifier ce fichier cette fois-ci ; sa copie est conservée et sera revérifiée au prochain contrôle — empreinte absente de la réponse",
                true,
              ),
            ],
          }),
          documents,
        ],
      },
    ),
    (page) => page.click(".errors summary"),
  ],
  restoring: [restoring],
  "restore-waiting": [
    restoring,
    async (page, program) => {
      program.hold("list_remote");
      await openRestore(page);
    },
  ],
  "restore-running": [
    restoring,
    async (page, program) => {
      program.answers.list_remote = ANSWERS.list_remote;
      await openRestore(page);
      answerRestore = program.hold("restore");
      await press(page, "Restaurer", ".row:first-child");
    },
  ],
  "restore-done": [
    healthy,
    async (page, program) => {
      program.answers.list_remote = ANSWERS.list_remote;
      await openRestore(page);
      await answerRestore(restored({ files: 607, identical: 394 }));
    },
  ],
  "restore-interrupted": [
    connected({ kind: "serveur", folders: [documents] }),
    async (page, program) => {
      program.answers.list_remote = ANSWERS.list_remote;
      program.answers.restore = new Refusal(
        "7 fichiers de « Clients » non restaurés : Nimbrale est momentanément indisponible " +
          "(code 500). Leur copie reste sur Nimbrale : relancez la restauration",
      );
      await openRestore(page);
      await press(page, "Restaurer", ".row:first-child");
      program.answers.restore = ANSWERS.restore;
    },
  ],
  // Server mode: the service stops while it restores.
  "restore-service-down": [
    connected({ kind: "serveur", live: restoring.live, folders: restoring.folders }),
    async (page, program) => {
      program.answers.list_remote = ANSWERS.list_remote;
      await openRestore(page);
      const answer = program.hold("restore");
      await press(page, "Restaurer", ".row:first-child");
      const down = disconnected({
        kind: "serveur",
        service_error: "le service Nimbrale ne répond pas",
      });
      program.answers.get_state = down;
      await answer(new Refusal("la restauration a été interrompue ; relancez la restauration"));
      await program.show(down);
      program.answers.restore = ANSWERS.restore;
    },
  ],
  "restore-missing": [
    connected({ folders: [folder({ files: 4812, state: "root_missing" })] }),
    (page) => press(page, "Restaurer depuis Nimbrale"),
  ],
  unrestored: [
    warning(
      "907 fichiers non restaurés",
      "Leur copie reste sur Nimbrale : relancez la restauration dans « Documents ».",
      {
        kind: "serveur",
        folders: [folder({ files: 93, state: "partial", unrestored: 907 })],
      },
    ),
  ],
  "trash-long": [
    healthy,
    async (page, program) => {
      program.answers.trash = longTrash;
      await openRestore(page);
      await press(page, "Éléments supprimés");
      await page.locator(".row").nth(12).hover();
    },
  ],
  "unverified-one": [
    warning(
      "1 fichier en attente et 1 fichier non revérifié",
      "Il n'a pas pu être envoyé pour l'instant et sera réessayé automatiquement. Un autre a été " +
        "envoyé, mais Nimbrale n'a pas pu le vérifier de nouveau.",
      {
        folders: [
          accounts({
            state: "partial",
            error_count: 2,
            unverified_count: 1,
            errors: [
              fileError("2025/Grand livre.xlsx", "fichier ouvert dans un autre programme"),
              fileError(
                "2025/Bilan.pdf",
                "Nimbrale n'a pas revérifié ce fichier cette fois ; sa copie est conservée et sera revérifiée au prochain contrôle — refusé par Nimbrale : nom ou contenu de fichier non accepté (code 403)",
                true,
              ),
            ],
          }),
        ],
      },
    ),
    async (page) => {
      for (const summary of await page.locator(".errors summary").all()) await summary.click();
    },
  ],
  confirmation: [healthy, (page) => press(page, "Arrêter la protection", ".folder:first-child")],
  restore: [healthy, openRestore],
  versions: [
    healthy,
    async (page) => {
      await openRestore(page);
      await press(page, "Versions", ".row:last-child");
    },
  ],
  trash: [
    healthy,
    async (page, program) => {
      const [first, ...others] = ANSWERS.trash;
      program.answers.trash = [first, ...others];
      program.answers.undelete = () => {
        program.answers.trash = others;
        return restored();
      };
      await openRestore(page);
      await press(page, "Éléments supprimés");
      await press(page, "Récupérer", ".row:first-child");
      program.answers.undelete = ANSWERS.undelete;
    },
  ],
};

const [outputFolder = "../../build/screenshots"] = process.argv.slice(2);

for (const colorScheme of ["light", "dark"]) {
  for (const viewport of [DEFAULT_SIZE, { width: 800, height: 600 }, MINIMUM_SIZE]) {
    await withScriptedWindow(healthy, { colorScheme, viewport }, async (page, program) => {
      Object.assign(program.answers, ANSWERS);
      for (const [name, [state, act]] of Object.entries(SCREENS)) {
        await program.show(state);
        await act?.(page, program);
        await program.settle();
        await page.mouse.move(0, 0);
        const path = join(outputFolder, `${name}-${colorScheme}-${viewport.width}.png`);
        await page.screenshot({ path, animations: "disabled" });
        await page.keyboard.press("Escape");
        await page.clock.runFor(9000);
        await page.evaluate(() => {
          document.activeElement.blur();
          scrollTo(0, 0);
        });
      }
    });
  }
}
