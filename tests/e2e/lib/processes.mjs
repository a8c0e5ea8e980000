// Starting and stopping the programs a run needs. Everything started here is stopped by its
// process id, never by name.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

/**
 * How long a flow waits for a state it needs before it gives up. Flows wait for the state itself,
 * never a fixed time; this limit only ends a wait that would never end, so it is generous: on a
 * machine whose two processors are shared with other work a window may take many seconds to close.
 */
export const PATIENCE_MS = 60000;

/** A free TCP port on the loopback interface. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Resolves once something accepts connections on `port`. */
export async function waitForPort(port, timeoutMs = PATIENCE_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1');
      socket.once('connect', () => (socket.destroy(), resolve(true)));
      socket.once('error', () => resolve(false));
    });
    if (open) return;
    if (Date.now() > deadline) throw new Error(`nothing listens on port ${port}`);
    await sleep(50);
  }
}

// Clock ticks in /proc are of 10 ms (USER_HZ is 100 on Linux).
const TICK_MS = 10;

/**
 * What /proc says of process `pid`, or of its thread `thread`: its name, the processor time it has
 * used so far (user and system, ms; unlike wall time it does not grow when other work shares the
 * processors) and when it started (ms after boot). Throws when it has ended.
 */
export function processStat(pid, thread = null) {
  const path = thread === null ? `/proc/${pid}/stat` : `/proc/${pid}/task/${thread}/stat`;
  const text = readFileSync(path, 'utf8');
  const close = text.lastIndexOf(')');
  const fields = text.slice(close + 2).split(' ');
  return {
    name: text.slice(text.indexOf('(') + 1, close),
    cpuMs: (Number(fields[11]) + Number(fields[12])) * TICK_MS,
    startedMs: Number(fields[19]) * TICK_MS,
  };
}

/** True while process `pid` exists (zombies count as ended). */
export function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

/** Waits until process `pid` has ended; false on timeout. */
export async function waitForExit(pid, timeoutMs = PATIENCE_MS) {
  const deadline = Date.now() + timeoutMs;
  while (isRunning(pid)) {
    if (Date.now() > deadline) return false;
    await sleep(50);
  }
  return true;
}

/** Ends process `pid`: SIGTERM, then SIGKILL after a grace period. */
export async function stopProcess(pid, graceMs = 3000) {
  if (!pid || !isRunning(pid)) return;
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return;
  }
  if (await waitForExit(pid, graceMs)) return;
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    return;
  }
  await waitForExit(pid, graceMs);
}

/** Direct children of process `pid`. */
export function childrenOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8')
      .trim()
      .split(/\s+/)
      .filter(Boolean)
      .map(Number);
  } catch {
    return [];
  }
}

/** Every process below `pid`, children first. */
export function descendantsOf(pid) {
  return childrenOf(pid).flatMap((child) => [child, ...descendantsOf(child)]);
}

/**
 * Starts `command` and collects its output. `ready`, when given, is a line (or RegExp) of
 * standard output that the returned promise waits for.
 */
export async function startProcess(command, args, { env, ready, timeoutMs = PATIENCE_MS } = {}) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const output = { stdout: '', stderr: '' };
  child.stdout.on('data', (chunk) => (output.stdout += chunk));
  child.stderr.on('data', (chunk) => (output.stderr += chunk));
  const started = new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('spawn', resolve);
  });
  await started;
  if (ready) {
    const matches = (text) =>
      ready instanceof RegExp ? ready.test(text) : text.split('\n').includes(ready);
    const deadline = Date.now() + timeoutMs;
    while (!matches(output.stdout)) {
      if (child.exitCode !== null) {
        throw new Error(`${command} ended early (${child.exitCode}): ${output.stderr}`);
      }
      if (Date.now() > deadline) throw new Error(`${command} did not get ready: ${output.stderr}`);
      await sleep(25);
    }
  }
  return { pid: child.pid, child, output, stop: () => stopProcess(child.pid) };
}
