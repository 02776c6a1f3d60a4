import assert from "node:assert/strict";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import test from "node:test";
import { withService } from "./support/service.js";
import { eventually, press, sees, withWindow } from "./support/window.js";

/** The desktop program's part, with a user who consents at once and always picks `folder`. */
function bridge(ask, folder) {
  const special = {
    get_state: () => ask({ cmd: "state" }),
    get_autostart: () => false,
    add_folder: () => ask({ cmd: "add_folder", path: folder }),
    undelete: ({ id, item, rel }) => ask({ cmd: "undelete", id, item, rel, dest: null }),
    login_start: async () => {
      const consent = await fetch(await ask({ cmd: "login_start" }), { method: "POST" });
      assert.ok(consent.ok);
    },
  };
  return (cmd, args) => (cmd in special ? special[cmd](args) : ask({ cmd, ...args }));
}

test("a folder is protected, and a deleted file comes back from the trash", () =>
  withService(({ ask, scratch }) => {
    const folder = join(scratch, "Comptabilité");
    const lease = join(folder, "bail été.txt");
    mkdirSync(folder);
    writeFileSync(lease, "loyer : 900 €");
    writeFileSync(join(folder, "bilan.txt"), "actif = passif");

    return withWindow({ invoke: bridge(ask, folder) }, async (page) => {
      await press(page, "Se connecter à Nimbrale");
      await sees(page, "h1", "Aucun dossier protégé");

      await page.click("#btn-add-empty");
      await sees(page, ".pill", "Protégé");
      await sees(page, "h1", "Tous vos dossiers sont protégés");

      rmSync(lease);
      await eventually(async () => assert.equal((await ask({ cmd: "state" })).folders[0].files, 1));
      await press(page, "Restaurer…");
      await sees(page, ".row-name", "Tout le dossier protégé", "bilan.txt");
      await press(page, "Éléments supprimés");
      await sees(page, ".row-name", "bail été.txt");

      await press(page, "Récupérer");
      await sees(page, "#toast span", "« bail été.txt » récupéré.");
      await sees(page, ".list-msg", "Aucun élément supprimé.");
      assert.equal(readFileSync(lease, "utf8"), "loyer : 900 €");
    });
  }));
