// The shipped program runs once per desktop session: a later start hands its file to the running
// window and ends. Runs the shipped build (not driven by WebDriver) on its own session bus.
import assert from 'node:assert/strict';
import { execFile as execFileCallback, spawn } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { gzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { BUILD_DIR, WINDOW_TITLE } from '../lib/app.mjs';
import { startXvfb } from '../lib/display.mjs';
import {
  descendantsOf,
  isRunning,
  startProcess,
  stopProcess,
  waitForExit,
} from '../lib/processes.mjs';

const execFile = promisify(execFileCallback);
const PROGRAM = join(BUILD_DIR, 'tavolux');

let folder;
let display;
let bus;
let first;
let env;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), 'tavolux-e2e-single-'));
  const address = `unix:path=${join(folder, 'bus')}`;
  bus = await startProcess(
    'dbus-daemon',
    ['--session', '--nofork', '--nopidfile', `--address=${address}`, '--print-address=1'],
    { ready: /^unix:/m },
  );
  display = process.env.TAVOLUX_E2E_DISPLAY ? null : await startXvfb();
  env = {
    ...process.env,
    DISPLAY: process.env.TAVOLUX_E2E_DISPLAY ?? display.display,
    XDG_DATA_HOME: join(folder, 'data'),
    XDG_CACHE_HOME: join(folder, 'cache'),
    XDG_CONFIG_HOME: join(folder, 'config'),
    NO_AT_BRIDGE: '1',
    DBUS_SESSION_BUS_ADDRESS: address,
  };
  first = await startProcess(PROGRAM, [], { env });
});

after(async () => {
  // The web processes too, while they are still known as the program's offspring.
  const programs = first ? [first.pid, ...descendantsOf(first.pid)] : [];
  for (const pid of programs) await stopProcess(pid);
  await bus?.stop();
  await display?.stop();
  if (folder) await rm(folder, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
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
        { env, timeout: 20000 },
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
 * (after stopping it) when it has not ended within 20 seconds.
 */
async function startAgain(args) {
  const second = spawn(PROGRAM, args, { env, stdio: 'ignore' });
  const ended = new Promise((resolve, reject) => {
    second.once('error', reject);
    second.once('exit', (code, signal) => resolve(signal ?? code));
  });
  if (await waitForExit(second.pid, 20000)) return ended;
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
