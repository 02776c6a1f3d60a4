import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import {
  connected,
  folder,
  MIB,
  remoteDir,
  remoteFile,
  restored,
  trashItem,
} from "./support/states.js";
import { eventually, sees } from "./support/window.js";

/** Presses each key and checks the label of the control that then shows the focus. */
async function walk(page, program, steps) {
  for (const [key, label] of steps) {
    await page.keyboard.press(key);
    await program.settle();
    await eventually(async () => {
      const labels = await page.$$eval(":focus-visible", (controls) =>
        controls.map((control) => (control.labels?.[0] ?? control).innerText.replace(/\s+/g, " ")),
      );
      assert.deepEqual(labels, [label]);
    });
  }
}

pageTest(
  "the account menu and its confirmation work from the keyboard",
  connected(),
  async (page, program) => {
    await walk(page, program, [
      ["Tab", "C Claire Martin"],
      ["Enter", "C Claire Martin"],
      ["ArrowDown", "Voir mes fichiers sur Nimbrale"],
      ["ArrowDown", "Démarrer avec Windows"],
      ["Escape", "C Claire Martin"],
      ["Enter", "C Claire Martin"],
      ["ArrowUp", "Déconnecter ce PC"],
      ["Enter", "Déconnecter"],
      ["Tab", "Annuler"],
      ["Shift+Tab", "Déconnecter"],
      ["Escape", "C Claire Martin"],
    ]);
    await program.received(["get_autostart", {}], ["get_autostart", {}]);
  },
);

pageTest(
  "the restore dialog holds the focus, then gives it back",
  connected(),
  async (page, program) => {
    Object.assign(program.answers, {
      list_remote: ({ rel }) =>
        rel === "" ? [remoteDir("Clients")] : [remoteFile("Clients/a.txt")],
      versions: [],
      trash: [trashItem("1", "b.txt")],
      undelete: restored(),
    });
    await page.focus(".folder-path");
    await walk(page, program, [
      ["Tab", "Restaurer…"],
      ["Enter", "Fichiers sur Nimbrale"],
      ["Shift+Tab", "✕"],
      ["Shift+Tab", "Restaurer dans un autre dossier"],
      ["Shift+Tab", "Restaurer"],
      ["Shift+Tab", "Clients"],
      ["Enter", "Clients"],
      ["Tab", "Restaurer"],
      ["Tab", "Versions"],
      ["Enter", "← Retour"],
      ["Shift+Tab", "Éléments supprimés"],
      ["ArrowLeft", "Fichiers sur Nimbrale"],
      ["ArrowRight", "Éléments supprimés"],
      ["Tab", "Récupérer"],
      ["Enter", "Éléments supprimés"],
      ["Tab", "Récupérer"],
      ["Tab", "Ouvrir le dossier"],
      // The message of the end stays until it is closed.
      ["Tab", "✕"],
      ["Tab", "Restaurer dans un autre dossier"],
      ["Tab", "✕"],
      ["Shift+Tab", "Restaurer dans un autre dossier"],
      ["Shift+Tab", "✕"],
      ["Shift+Tab", "Ouvrir le dossier"],
      ["Enter", "Fichiers sur Nimbrale"],
      ["Escape", "Restaurer…"],
    ]);
  },
);

pageTest(
  "the focus stays on its folder while the cards change",
  connected(),
  async (page, program) => {
    const photos = (changes) => folder({ id: 2, name: "Photos", ...changes });
    const sending = (done) => ({ current: { action: "upload", rel: "a", done, total: 9 * MIB } });
    await program.show(connected({ folders: [folder(), photos()] }));
    await page.focus('[data-act="remove"][data-id="2"]');

    for (const changes of [
      { folders: [folder(), photos({ busy: true })], live: sending(MIB) },
      { folders: [folder(), photos({ busy: true, failure: "panne" })], live: sending(2 * MIB) },
      { folders: [photos(), folder({ id: 3 })] },
    ]) {
      await program.show(connected(changes));
    }
    await page.keyboard.press("Enter");
    await sees(page, "#confirm-title", "Arrêter la protection de « Photos » ?");
  },
);

pageTest(
  "a busy button stays busy across polls and keeps the focus",
  connected(),
  async (page, program) => {
    const answer = program.hold("reconnect");
    await program.show(connected({ live: { auth_lost: true } }));
    await page.focus('[data-act="reconnect"]');
    await page.keyboard.press("Enter");
    await program.show(connected({ live: { auth_lost: true, engine_error: "panne" } }));
    await sees(page, "button:disabled", "Reconnecter ce PC");
    await answer(null);
    await sees(page, ":focus:enabled", "Reconnecter ce PC");
  },
);
