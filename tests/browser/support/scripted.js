// A program whose answers the test writes, for the situations that a real one rarely gets into.
import assert from "node:assert/strict";
import { test } from "node:test";
import { NOW } from "./states.js";
import { eventually, Refusal, withWindow } from "./window.js";

class ScriptedProgram {
  /** By command: a value, a `Refusal`, or a function of the arguments that gives either. */
  answers = {};
  polls = 0;
  page = null;
  #received = [];
  #held = 0;

  constructor(state) {
    this.answers.get_state = state;
  }

  async invoke(command, args) {
    if (command === "get_state") this.polls += 1;
    else this.#received.push([command, args]);
    const script = this.answers[command];
    const answer = await (typeof script === "function" ? script(args) : script);
    if (answer instanceof Refusal) throw answer;
    return answer;
  }

  /** Has the page's next poll find `state`, and waits until it is drawn. */
  async show(state) {
    this.answers.get_state = state;
    await this.page.clock.runFor(1000);
    await this.settle();
  }

  /** Waits until the page has dealt with the answer to every call that is not held. */
  settle() {
    return eventually(async () => {
      assert.equal(await this.page.evaluate(() => window.callsInFlight), this.#held);
    });
  }

  /** Checks the `[command, args]` pairs received since the last check, polls aside. */
  async received(...expected) {
    await this.settle();
    await eventually(() => assert.deepEqual(this.#received, expected));
    this.#received = [];
  }

  /** Keeps the calls of `command` pending. The function returned answers the oldest of them. */
  hold(command) {
    const pending = [];
    this.answers[command] = () => {
      this.#held += 1;
      return new Promise((resolve) => pending.push(resolve));
    };
    return async (answer) => {
      await eventually(() => assert.ok(pending.length > 0, `${command} was not invoked`));
      this.#held -= 1;
      pending.shift()(answer);
      await this.settle();
    };
  }
}

/** Runs `body(page, program)` once `state` is drawn. The page's clock is stopped at `NOW`. */
export function withScriptedWindow(state, options, body) {
  const program = new ScriptedProgram(state);
  const invoke = (command, args) => program.invoke(command, args);
  return withWindow({ invoke, frozenAt: NOW, ...options }, async (page) => {
    program.page = page;
    await program.settle();
    await body(page, program);
  });
}

export function pageTest(name, state, body) {
  test(name, () => withScriptedWindow(state, {}, body));
}
