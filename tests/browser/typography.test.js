import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import { connected, fileError, folder, NOW, remoteFile, version } from "./support/states.js";
import { press, Refusal } from "./support/window.js";

// Backend texts as the backend typesets them, beside the page's own.
const NBSP = "\u00a0";
const busy = connected({
  overall: {
    level: "warn",
    title: `2${NBSP}fichiers en attente`,
    detail: `Nimbrale refuse leur nom${NBSP}: renommez-les pour qu'ils soient envoyés.`,
  },
  live: {
    busy_folder: 3,
    current: { action: "restore", rel: "a.txt", done: 419, total: 1001, identical: 394 },
  },
  folders: [
    folder({ state: "confirm_deletions", pending_deletions: 1234 }),
    folder({ id: 2, name: "Comptabilité", state: "partial", unrestored: 1607 }),
    folder({ id: 3, name: "Photos de la boutique", busy: true, restoring: true }),
    folder({ id: 4, name: "Archives", state: "root_missing" }),
    folder({
      id: 5,
      name: "Clients",
      state: "partial",
      error_count: 2,
      errors: [
        fileError("a?.txt", "nom de fichier non pris en charge"),
        fileError(
          "b.txt",
          "refusé par Nimbrale : nom ou contenu de fichier non accepté (code 403)",
        ),
      ],
    }),
  ],
});

/**
 * The places where a line breaks before « : ; ? ! » » or after « «, or inside a number or between
 * a number and its noun, in what the page shows: where the text would allow it, and where the
 * layout did it.
 */
function badBreaks(page) {
  return page.evaluate(() => {
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const top = (node, index) => {
      const range = document.createRange();
      range.setStart(node, index);
      range.setEnd(node, index + 1);
      return range.getClientRects()[0]?.top;
    };
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      if (!element.checkVisibility() || element.closest("code, .row-name, .folder-path")) continue;
      const text = node.data;
      const breakable = /( [:;?!»])|(« )|(\d [\d])|(\d (?:fichiers?|Ko|Mo|Go|octets)\b)/g;
      for (const match of text.matchAll(breakable)) found.push(`may break: ${match[0]} in ${text}`);
      for (const match of text.matchAll(/[:;?!»]/g)) {
        let before = match.index - 1;
        while (before >= 0 && /\s/.test(text[before])) before -= 1;
        if (before < 0 || before === match.index - 1) continue;
        if (top(node, before) !== top(node, match.index)) found.push(`line starts: ${text}`);
      }
    }
    return found;
  });
}

pageTest("no line begins with the punctuation of the word before", busy, async (page, program) => {
  program.answers.list_remote = [remoteFile("Bail.pdf", 2048, NOW - 400 * 86400)];
  program.answers.versions = [version("1", NOW - 400 * 86400)];
  for (const width of [640, 800]) {
    await page.setViewportSize({ width, height: 600 });
    await page.$$eval(".errors", (lists) => lists.forEach((list) => (list.open = true)));
    assert.deepEqual(await badBreaks(page), [], `main view at ${width}`);
    await press(page, "Restaurer depuis Nimbrale", '.folder[data-id="4"]');
    await press(page, "Versions");
    await program.settle();
    assert.deepEqual(await badBreaks(page), [], `restore dialog at ${width}`);
    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
  }
});

/** The contrast of each coloured control's text with what lies behind it. */
function contrasts(page, selector) {
  return page.$$eval(selector, (elements) => {
    const rgba = (colour) => {
      const [r, g, b, a = 1] = colour.match(/[\d.]+/g).map(Number);
      return { r, g, b, a };
    };
    const over = (front, back) => {
      const mix = (key) => front[key] * front.a + back[key] * (1 - front.a);
      return { r: mix("r"), g: mix("g"), b: mix("b"), a: 1 };
    };
    const background = (element) => {
      const layers = [];
      for (let at = element; at; at = at.parentElement) {
        layers.push(rgba(getComputedStyle(at).backgroundColor));
      }
      return layers.reduceRight((back, front) => over(front, back), {
        r: 255,
        g: 255,
        b: 255,
        a: 1,
      });
    };
    const luminance = ({ r, g, b }) => {
      const linear = (c) =>
        c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4;
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    return elements
      .filter((element) => element.checkVisibility())
      .map((element) => {
        const back = background(element);
        const front = over(rgba(getComputedStyle(element).color), back);
        const [light, dark] = [luminance(front), luminance(back)].sort((a, b) => b - a);
        const ratio = (light + 0.05) / (dark + 0.05);
        return { text: element.textContent.trim(), ratio: Math.round(ratio * 100) / 100 };
      });
  });
}

const COLOURED = [
  ".btn-primary",
  ".btn-danger",
  ".toast.err span",
  ".pill",
  ".notice p",
  ".progress-text",
  ".errors summary",
  "#status-title",
  "a",
  ".link",
].join(", ");

pageTest(
  "every coloured control reads at 4.5 to 1 in both schemes",
  busy,
  async (page, program) => {
    const pills = ["new", "ok", "error", "partial", "quota_exceeded"].map((state, n) =>
      folder({ id: 10 + n, name: state, state }),
    );
    await program.show({ ...busy, folders: [...busy.folders, ...pills] });
    for (const colorScheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme });
      program.answers.add_folder = new Refusal("ce dossier est déjà protégé");
      await page.click("#btn-add");
      await program.settle();
      const weak = (await contrasts(page, COLOURED)).filter(({ ratio }) => ratio < 4.5);
      assert.deepEqual(weak, [], colorScheme);

      await press(page, "Confirmer les suppressions");
      const danger = (await contrasts(page, ".btn-danger")).filter(({ ratio }) => ratio < 4.5);
      assert.deepEqual(danger, [], `${colorScheme}: confirmation`);
      await page.keyboard.press("Escape");
    }
  },
);
