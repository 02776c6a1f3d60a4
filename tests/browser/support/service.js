// The real service and development server, whose paths the test's environment gives.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, readFileSync, realpathSync, rmSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { text } from "node:stream/consumers";
import { eventually, Refusal } from "./window.js";

/**
 * Runs `body({ ask, scratch })` while both programs run. `ask(request)` goes over the local channel
 * and gives the answer or throws a `Refusal`; `scratch` is a folder for the test's own files.
 */
export async function withService(body) {
  const scratch = realpathSync(mkdtempSync(join(tmpdir(), "nimbrale-")));
  const data = join(scratch, "service");
  const running = [];
  const start = (variable, args, env) => {
    const program = process.env[variable] ?? assert.fail(`${variable} is not set`);
    const child = spawn(program, args, {
      env: { ...process.env, ...env },
      stdio: ["ignore", "pipe", "inherit"],
    });
    running.push({ child, ended: once(child, "exit") });
    return child;
  };
  try {
    const server = start("NIMBRALE_DEVSERVER", ["--data", join(scratch, "cloud")]);
    const address = String(await once(server.stdout, "data")).trim();
    start("NIMBRALE_SERVICE", ["run"], { NBRL_DATA_DIR: data, NBRL_SERVER: address });
    const endpoint = await eventually(() => JSON.parse(readFileSync(join(data, "ipc.json"))));
    await body({ ask: (request) => call(endpoint, request), scratch });
  } finally {
    for (const { child, ended } of running.reverse()) {
      child.kill();
      await ended;
    }
    rmSync(scratch, { recursive: true });
  }
}

async function call({ port, token }, req) {
  const socket = connect(port, "127.0.0.1");
  socket.write(`${JSON.stringify({ token, req })}\n`);
  const reply = JSON.parse(await text(socket));
  if ("err" in reply) throw new Refusal(reply.err);
  return reply.ok;
}
