// The shipped program runs once per desktop session: a later start hands its file to the running
// window and ends. Runs the shipped build (not driven by WebDriver) on its own session bus.
import assert from 'node:assert/strict';
import { execFile as execFileCallback, spawn } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { gzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { BUILD_DIR, PATIENCE_MS, WINDOW_TITLE, programEnvironment } from '../lib/app.mjs';
import { startSessionBus } from '../lib/bus.mjs';
import { flowDisplay } from '../lib/display.mjs';
import {
  descendantsOf,
  isRunning,
  startProcess,
  stopProcess,
  waitForExit,
} from '../lib/processes.mjs';
import { makeScratch, removeScratch } from '../lib/scratch.mjs';

const execFile = promisify(execFileCallback);
const PROGRAM = join(BUILD_DIR, 'tavolux');

let folder;
let display;
let bus;
let first;
let env;

before(async () => {
  folder = await makeScratch('single');
  bus = await startSessionBus();
  display = await flowDisplay();
  env = programEnvironment(folder, display.display, bus.env);
  first = await startProcess(PROGRAM, [], { env });
});

after(async () => {
  // The web processes too, while they are still known as the program's offspring.
  const programs = first ? [first.pid, ...descendantsOf(first.pid)] : [];
  for (const pid of programs) await stopProcess(pid);
  await bus?.stop();
  await display?.stop();
  await removeScratch(folder);
});

/**
 * The visible windows whose title is exactly `title` (with or without the unsaved mark the main
 * window's title gains), once there is at least one.
 */
async function windowsNamed(title) {
  // A window that vanishes while xdotool looks at it (one of the start-up's passing windows) makes
  // the search fail; it is asked again.
  for (let attempt = 1; ; attempt++) {
    try {
      const { stdout } = await execFile(
        'xdotool',
        ['search', '--sync', '--onlyvisible', '--name', `^${title}( •)?$`],
        { env, timeout: PATIENCE_MS },
      );
      return stdout.trim().split('\n');
    } catch (error) {
      if (attempt === 5 || !/BadWindow/.test(error.stderr)) throw error;
    }
  }
}

async function windowPid(id) {
  const { stdout } = await execFile('xdotool', ['getwindowpid', id], { env });
  return Number(stdout.trim());
}

/**
 * Starts the program a second time with `args`; resolves to its exit status, or to "still running"
 * (after stopping it) when it has not ended by the end of the flows' patience.
 */
async function startAgain(args) {
  const second = spawn(PROGRAM, args, { env, stdio: 'ignore' });
  const ended = new Promise((resolve, reject) => {
    second.once('error', reject);
    second.once('exit', (code, signal) => resolve(signal ?? code));
  });
  if (await waitForExit(second.pid)) return ended;
  await stopProcess(second.pid);
  return 'still running';
}

test('a second start ends at once and leaves the one window', async () => {
  const [main] = await windowsNamed(WINDOW_TITLE);
  assert.equal(await windowPid(main), first.pid);
  assert.equal(await startAgain([]), 0);
  assert.deepEqual(await windowsNamed(WINDOW_TITLE), [main]);
  assert.ok(isRunning(first.pid));
});

test('a second start with a project file opens it in the running window', async () => {
  // A photo that is gone makes opening the project ask a question, which shows whose window read
  // the file.
  const project = join(folder, 'trip.tvq');
  const photo = {
    path: join(folder, 'gone', 'IMG_1.jpg'),
    name: 'IMG_1.jpg',
    width: 640,
    height: 480,
    faces: [],
  };
  await writeFile(project, gzipSync(JSON.stringify({ version: 1, photos: [photo] })));
  assert.equal(await startAgain([project]), 0);
  const [question] = await windowsNamed('Tavolux');
  assert.equal(await windowPid(question), first.pid);
  assert.equal((await windowsNamed(WINDOW_TITLE)).length, 1);
});
