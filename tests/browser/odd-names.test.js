// Names and errors come from the disk and the server: the page can assume nothing about them.
import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import {
  account,
  connected,
  fileError,
  folder,
  NOW,
  remoteDir,
  remoteFile,
  restored,
  trashItem,
  version,
} from "./support/states.js";
import { MINIMUM_SIZE, press, Refusal, sees } from "./support/window.js";

/** A window in which every text that the program supplies is `text`. */
function oddTest(name, text, body) {
  const odd = folder({
    name: text,
    local_path: text,
    busy: true,
    failure: text,
    error_count: 1,
    errors: [fileError(text, text)],
  });
  const state = connected({
    computer: text,
    account: account({ display_name: text, login: text }),
    overall: { level: "warn", detail: text },
    live: { current: { action: "verify", rel: text, done: 0, total: 0 } },
    folders: [odd],
  });
  pageTest(name, state, async (page, program) => {
    Object.assign(program.answers, {
      list_remote: [remoteDir(text), remoteFile(`${text}/${text}`)],
      versions: [version(text, NOW)],
      trash: [trashItem(text, `${text}/${text}`)],
      undelete: restored(),
      restore_version: new Refusal(text),
    });
    await page.click(".errors summary");
    await body(page, program, text);
  });
}

oddTest(
  "markup is shown as text",
  `"'><img src=x onerror=alert(1)>&amp;`,
  async (page, program, text) => {
    const rel = `${text}/${text}`;
    await sees(
      page,
      "#account-name, #status-detail, .folder-main > *, .notice p:first-child",
      ...Array(5).fill(text),
    );
    await sees(page, ".progress, .errors li", `Vérification de ${text}`, `${text} — ${text}`);
    await page.click(".folder-path");
    await program.received(["open_path", { path: text }]);

    await press(page, "Arrêter la protection");
    await sees(page, "#confirm-title", `Arrêter la protection de « ${text} » ?`);
    await press(page, "Annuler");

    await press(page, "Restaurer…");
    await press(page, text, "#remote-list");
    await sees(page, ".crumb, .row-name", text, text, "Tout ce dossier", text, text);
    await press(page, "Versions");
    await press(page, "Restaurer cette version");
    await sees(page, "#toast", `${text}.`);
    await press(page, "Éléments supprimés");
    await sees(page, ".row-name", `${text} dans ${text}`);
    await program.received(
      ["list_remote", { id: 1, rel: "" }],
      ["list_remote", { id: 1, rel: text }],
      ["versions", { id: 1, rel }],
      ["restore_version", { id: 1, rel, version: text, elsewhere: false }],
      ["trash", { id: 1 }],
    );

    program.answers.trash = new Refusal(text);
    await press(page, "Récupérer");
    await sees(page, ".list-msg, #toast span", `${text}.`, `« ${text} » récupéré.`);
  },
);

oddTest("a long name widens nothing in the smallest window", "W".repeat(250), async (page) => {
  const expectNoOverflow = async () => {
    const boxes = "html, .topbar, #account-menu, #status, .folder, .dialog, .dialog-body, #toast";
    const overflowing = await page.$$eval(boxes, (elements) =>
      elements
        .filter((box) => box.scrollWidth > box.clientWidth)
        .map((box) => box.id || box.className || box.tagName),
    );
    assert.deepEqual(overflowing, []);
  };
  await page.setViewportSize(MINIMUM_SIZE);
  await page.click("#account-btn");
  await expectNoOverflow();
  await page.keyboard.press("Escape");
  await press(page, "Arrêter la protection");
  await expectNoOverflow();
  await press(page, "Annuler");
  await press(page, "Restaurer…");
  await page.waitForSelector(".row");
  // Under the name rather than gone.
  await sees(page, ".row-meta", "2 Ko · aujourd'hui à 15:30");
  await expectNoOverflow();
  await press(page, "Versions");
  await press(page, "Restaurer cette version");
  await page.waitForSelector("#toast");
  await expectNoOverflow();
});
