// Shows the page in headless Chromium the way the desktop program does: its four files under the
// program's content-security policy, and one injected function to reach the program.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { delimiter, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { chromium } from "playwright-core";

export const DEFAULT_SIZE = { width: 820, height: 640 };
export const MINIMUM_SIZE = { width: 640, height: 520 };

/** Only a failing test waits this long; it is generous for the sake of loaded machines. */
const PATIENCE_MS = 60_000;

const POLICY =
  "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; script-src 'self'";
const MEDIA_TYPES = {
  "/index.html": "text/html",
  "/style.css": "text/css",
  "/app.js": "text/javascript",
  "/logo.svg": "image/svg+xml",
};

/** Thrown by an `invoke` function to refuse a command: the page's promise rejects with the text. */
export class Refusal extends Error {}

/**
 * Opens the page, runs `body(page)`, then fails if the page broke the policy or let anything
 * escape other than a refusal.
 *
 * `invoke(command, args)` stands for the program: it runs in Node, may be asynchronous, and returns
 * a JSON value or throws a `Refusal`. With `frozenAt` (Unix seconds) the page's clock stands still
 * until `page.clock` moves it. Other options go to Playwright's `newContext`.
 */
export async function withWindow({ invoke, frozenAt, ...contextOptions }, body) {
  const browser = await chromium.launch({ executablePath: findChromium() });
  const server = await servePage();
  const faults = [];
  try {
    const context = await browser.newContext({
      viewport: DEFAULT_SIZE,
      timezoneId: "Europe/Paris",
      ...contextOptions,
    });
    context.setDefaultTimeout(PATIENCE_MS);
    const page = await context.newPage();
    await page.exposeFunction("askProgram", (command, args) =>
      answer(invoke, command, args, faults),
    );
    await page.addInitScript(injectBridge);
    if (frozenAt) await page.clock.pauseAt(frozenAt * 1000);
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    try {
      await body(page);
    } finally {
      // A fault explains a failed expectation better than the expectation does.
      assert.deepEqual([...faults, ...(await page.evaluate(() => window.faults))], []);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

async function answer(invoke, command, args, faults) {
  try {
    return { value: (await invoke(command, args)) ?? null };
  } catch (error) {
    if (!(error instanceof Refusal)) faults.push(`${command}: ${error.stack}`);
    return { refusal: error.message };
  }
}

/** Runs in the page, before its own script. */
function injectBridge() {
  const refusals = new Set();
  window.faults = [];
  window.callsInFlight = 0;
  window.nimbrale = {
    async invoke(command, args) {
      window.callsInFlight += 1;
      const { value, refusal } = await askProgram(command, JSON.parse(JSON.stringify(args)));
      window.callsInFlight -= 1;
      if (refusal === undefined) return value;
      refusals.add(refusal);
      throw refusal;
    },
  };
  addEventListener("error", ({ message }) => faults.push(message));
  addEventListener("unhandledrejection", ({ reason }) => {
    if (!refusals.has(reason)) faults.push(String(reason?.stack ?? reason));
  });
  addEventListener("securitypolicyviolation", ({ violatedDirective, blockedURI }) => {
    faults.push(`policy violation: ${violatedDirective} ${blockedURI}`);
  });
}

function servePage() {
  const server = createServer(({ url }, response) => {
    const key = url in MEDIA_TYPES ? url : "/index.html";
    response.writeHead(200, {
      "Content-Type": MEDIA_TYPES[key],
      "Content-Security-Policy": POLICY,
    });
    response.end(readFileSync(new URL(`../../../ui${key}`, import.meta.url)));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function findChromium() {
  const candidates = process.env.PATH.split(delimiter).map((folder) => join(folder, "chromium"));
  return candidates.find((path) => existsSync(path)) ?? assert.fail("chromium is not on the PATH");
}

/** Repeats `check` until it stops throwing. */
export async function eventually(check) {
  const deadline = Date.now() + PATIENCE_MS;
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await sleep(20);
    }
  }
}

/** No-break spaces are the typography tests' business: here they read as spaces. */
const oneLine = (text) => text.replace(/\s+/g, " ").trim();

/** Waits until the displayed elements that match `selector` read `expected`: none, if none is given. */
export function sees(page, selector, ...expected) {
  return eventually(async () => {
    const texts = await page.locator(selector).filter({ visible: true }).allInnerTexts();
    assert.deepEqual(texts.map(oneLine), expected.map(oneLine));
  });
}

/** Clicks the one button or link that reads `label`, looking only inside `scope`. */
export function press(page, label, scope = "body") {
  const controls = page.locator(scope).locator("button, a").filter({ visible: true });
  return controls.and(page.getByText(label, { exact: true })).click();
}
