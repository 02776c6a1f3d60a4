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

const documents = folder({ files: 4812 });
const accounts = (changes) =>
  folder({ id: 2, name: "Comptabilité", files: 936, bytes: 712 * MIB, ...changes });
const healthy = connected({ folders: [documents, accounts()] });
const warning = (title, detail, changes) =>
  connected({ overall: { level: "warn", title, detail }, ...changes });
const openRestore = (page) =>
  page.locator('.folder:first-child [data-act="restore"]').first().click();

// A restore of 1,000 files into "Documents", 412 of them back.
const restoring = connected({
  overall: { level: "sync", title: "Restauration en cours…", detail: "Restauration de Documents" },
  live: {
    busy_folder: 1,
    current: { action: "restore", rel: "Clients/Durand/Contrat.pdf", done: 412, total: 1000 },
  },
  folders: [
    folder({ files: 4812, state: "root_missing", busy: true, restoring: true }),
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
    warning("Confirmation demandée", "De nombreux fichiers ont disparu de « Comptabilité ».", {
      folders: [accounts({ state: "confirm_deletions", pending_deletions: 812 })],
    }),
  ],
  failures: [
    warning("Dossier introuvable", "« Documents » est introuvable sur ce PC.", {
      folders: [
        folder({ state: "root_missing" }),
        accounts({
          state: "error",
          last_error: "Nimbrale a répondu par une erreur",
          error_count: 1,
          errors: [fileError("2025/Grand livre.xlsx", "fichier ouvert dans un autre programme")],
        }),
      ],
    }),
    async (page) => {
      await page.click(".errors summary");
      await page.locator("#foot").scrollIntoViewIfNeeded();
    },
  ],
  unverified: [
    warning(
      "2 fichiers non revérifiés",
      "Ils ont été envoyés, mais Nimbrale n'a pas pu les vérifier de nouveau.",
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
      await answerRestore(restored({ files: 1000, identical: 3 }));
    },
  ],
  "restore-interrupted": [
    connected({ kind: "serveur", folders: [documents] }),
    async (page, program) => {
      program.answers.list_remote = ANSWERS.list_remote;
      program.answers.restore = new Refusal(
        "la restauration a été interrompue avant sa fin ; relancez la restauration : seuls les fichiers manquants seront récupérés",
      );
      await openRestore(page);
      await press(page, "Restaurer", ".row:first-child");
    },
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
      "1 fichier non revérifié",
      "Il a été envoyé, mais Nimbrale n'a pas pu le vérifier de nouveau.",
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
    async (page) => {
      await openRestore(page);
      await press(page, "Éléments supprimés");
      await press(page, "Récupérer", ".row:first-child");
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
