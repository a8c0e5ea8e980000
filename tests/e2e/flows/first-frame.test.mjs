// From the moment its window is mapped, the shipped program shows the editor's dark background,
// never the black (or light grey) that the X window and the web view show until the page draws.
// Runs the shipped build on a display of its own, watched by the start-up bench's frame watcher.
import assert from 'node:assert/strict';
import { execFile as execFileCallback } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';
import { BUILD_DIR, PATIENCE_MS, WINDOW_TITLE, programEnvironment } from '../lib/app.mjs';
import { startXvfb } from '../lib/display.mjs';
import { makeScratch, removeScratch } from '../lib/scratch.mjs';

const execFile = promisify(execFileCallback);
const PROGRAM = join(BUILD_DIR, 'tavolux');
const WATCHER = join(BUILD_DIR, 'bench', 'startup', 'startup-frame-watch');

let folder;
let display;

before(async () => {
  folder = await makeScratch('first-frame');
  // Its own display: no other window may cover the one watched.
  display = await startXvfb();
});

after(async () => {
  await display?.stop();
  await removeScratch(folder);
});

test('the window is dark from its first frame until the editor is drawn', async () => {
  // No session bus: the program runs on its own, whatever else runs on the tester's desktop.
  const env = programEnvironment(folder, display.display);
  // The watcher ends the program once the editor's toolbar is drawn, or fails after the timeout.
  const { stdout } = await execFile(
    WATCHER,
    [
      WINDOW_TITLE,
      'editor',
      join(folder, 'first.ppm'),
      join(folder, 'ready.ppm'),
      String(PATIENCE_MS),
      PROGRAM,
    ],
    { env },
  ).catch((error) => error);
  const frames = JSON.parse(stdout);
  assert.ok(frames.ready > 0, `the editor was never drawn: ${stdout}`);
  assert.equal(frames.firstColour, '#1b1d21');
  assert.equal(frames.dark, frames.first);
});
