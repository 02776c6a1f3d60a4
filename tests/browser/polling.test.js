import assert from "node:assert/strict";
import { pageTest } from "./support/scripted.js";
import { connected } from "./support/states.js";
import { press, Refusal, sees } from "./support/window.js";

pageTest(
  "a failed poll leaves the window as it is",
  new Refusal("panne"),
  async (page, program) => {
    await sees(page, "main, #toast");
    await program.show(connected());
    for (const failure of [new Refusal("panne"), null]) {
      await program.show(failure);
      await sees(page, ".pill, #toast", "Protégé");
    }
    await press(page, "Arrêter la protection");
    await sees(page, "#confirm-title", "Arrêter la protection de « Documents » ?");
  },
);

pageTest("polling rests while the window is hidden", connected(), async (page, program) => {
  const setVisibility = (value) =>
    page.evaluate((value) => {
      Object.defineProperty(document, "visibilityState", { value, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, value);
  const pollsAfter = async (milliseconds) => {
    await page.clock.runFor(milliseconds);
    await program.settle();
    return program.polls;
  };

  assert.equal(await pollsAfter(2000), 3);
  await setVisibility("hidden");
  assert.equal(await pollsAfter(5000), 3);
  await setVisibility("visible");
  assert.equal(await pollsAfter(0), 4);
});
