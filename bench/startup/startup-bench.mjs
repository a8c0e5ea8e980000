#!/usr/bin/env node
// Start-up of the shipped program against a bare GTK + WebKitGTK window showing an empty dark
// page, launched alternately under Xvfb with a session bus of their own, as on a desktop. For
// each launch: when the window's first frame is drawn and in which colour, when it is dark, and
// when it is ready (the bare page drawn; the editor's toolbar drawn), with the processor time the
// program and its web processes used until then. The first and the ready frame of the last launch
// of each are saved in tests/artifacts/.
// Needs a build (build/tavolux and bench/startup). Run: node bench/startup/startup-bench.mjs [N]
import { execFile as execFileCallback } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { ARTIFACTS, BUILD_DIR, WINDOW_TITLE } from '../../tests/e2e/lib/app.mjs';
import { startXvfb } from '../../tests/e2e/lib/display.mjs';
import { startProcess, stopProcess } from '../../tests/e2e/lib/processes.mjs';
import { median } from '../lib/median.mjs';

const execFile = promisify(execFileCallback);
const runs = Number(process.argv[2] ?? 10);
const bench = (name) => join(BUILD_DIR, 'bench', 'startup', name);

const programs = {
  bare: { title: 'Bare web view', ready: 'dark', command: [bench('startup-bare-webview')] },
  tavolux: { title: WINDOW_TITLE, ready: 'editor', command: [join(BUILD_DIR, 'tavolux')] },
};

const ms = (value) => `${Math.round(value)} ms`.padStart(8);

async function startSessionBus(env) {
  const bus = await startProcess(
    'dbus-daemon',
    ['--session', '--nofork', '--nopidfile', '--print-address=1'],
    { env, ready: /^unix:/m },
  );
  return { pid: bus.pid, address: bus.output.stdout.trim() };
}

const display = await startXvfb();
const home = await mkdtemp(join(tmpdir(), 'tavolux-startup-'));
const env = {
  ...process.env,
  DISPLAY: display.display,
  XDG_DATA_HOME: join(home, 'data'),
  XDG_CACHE_HOME: join(home, 'cache'),
  XDG_CONFIG_HOME: join(home, 'config'),
  NO_AT_BRIDGE: '1',
};
const bus = await startSessionBus(env);
env.DBUS_SESSION_BUS_ADDRESS = bus.address;

async function launch(name, frames) {
  const { title, ready, command } = programs[name];
  const { stdout } = await execFile(
    bench('startup-frame-watch'),
    [title, ready, `${frames}-first.ppm`, `${frames}-ready.ppm`, '30000', ...command],
    { env },
  );
  return JSON.parse(stdout);
}

try {
  await mkdir(ARTIFACTS, { recursive: true });
  const results = { bare: [], tavolux: [] };
  // One launch each to warm the disk cache and create the data folders, then alternate.
  for (const name of Object.keys(programs)) await launch(name, join(home, 'warm'));
  for (let i = 0; i < runs; i++) {
    const order = i % 2 ? ['tavolux', 'bare'] : ['bare', 'tavolux'];
    for (const name of order) {
      const result = await launch(name, join(home, name));
      results[name].push(result);
      console.log(
        `${name.padEnd(8)} first frame ${ms(result.first)} ${result.firstColour}  dark ${ms(result.dark)}  ready ${ms(result.ready)}  processor time ${ms(result.cpu)}`,
      );
    }
  }
  console.log(`\nmedians over ${runs} launches each:`);
  for (const [name, list] of Object.entries(results)) {
    const light = list.filter((r) => r.first < r.dark).length;
    console.log(
      `${name.padEnd(8)} first frame ${ms(median(list.map((r) => r.first)))}  dark ${ms(median(list.map((r) => r.dark)))}  ready ${ms(median(list.map((r) => r.ready)))}  processor time ${ms(median(list.map((r) => r.cpu)))}  first frames not yet dark: ${light} of ${list.length}`,
    );
  }
  const ratio =
    median(results.tavolux.map((r) => r.ready)) / median(results.bare.map((r) => r.ready));
  console.log(`editor drawn ÷ bare dark page drawn: ${ratio.toFixed(2)} (aim: at most 1.15)`);
  for (const name of Object.keys(programs)) {
    for (const frame of ['first', 'ready']) {
      const png = join(ARTIFACTS, `startup-${frame}-frame-${name}.png`);
      await execFile('vips', ['copy', join(home, `${name}-${frame}.ppm`), png]);
      console.log(`${frame} frame of the last ${name} launch: ${png}`);
    }
  }
} finally {
  await stopProcess(bus.pid);
  await display.stop();
  await rm(home, { recursive: true, force: true });
}
