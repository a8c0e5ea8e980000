// A project file named on the command line, as the file manager passes it, opens in the editor:
// after the offer of unsaved work from an earlier session, with the question Open… asks.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { after, afterEach, before, test } from 'node:test';
import { APP_ID, openApp } from '../lib/app.mjs';
import { makeScratch, removeScratch } from '../lib/scratch.mjs';
import { answerQuestion, facePhotos, screenshot, waitForState } from './project-support.mjs';

let scratch;
let projectFile;
let photos;
const apps = [];

/** The text of a project holding `paths`, with a spacing of `spacingMm`. */
function projectJson(paths, spacingMm) {
  return JSON.stringify({
    version: 1,
    photos: paths.map((path) => ({
      path,
      name: path.slice(path.lastIndexOf('/') + 1),
      width: 640,
      height: 480,
      faces: [],
    })),
    style: { spacingMm },
  });
}

before(async () => {
  scratch = await makeScratch('launch');
  photos = await facePhotos(join(scratch, 'photos'));
  projectFile = join(scratch, 'trip.tvq');
  await writeFile(projectFile, gzipSync(projectJson(photos, 7)));
});

afterEach(async () => {
  for (const app of apps.splice(0)) await app.close();
});

after(() => removeScratch(scratch));

async function start(options) {
  const app = await openApp(options);
  apps.push(app);
  return app;
}

test('a project file given at start opens in the editor', async () => {
  const app = await start({ args: [projectFile] });
  const state = await waitForState(app, (s) => s.brandTitle === projectFile);
  assert.deepEqual(
    state.photos.map((photo) => photo.path),
    photos,
  );
  assert.equal(state.style.spacingMm, 7);
  assert.deepEqual(state.recent, ['Recent…', 'trip.tvq']);
  assert.deepEqual(state.banner, []);
  await screenshot(app, 'project-launch-opened', { afterDialog: true });
});

test('recovered work is offered first, and opening the file asks before replacing it', async () => {
  const dataHome = join(scratch, 'with-recovery');
  await mkdir(join(dataHome, APP_ID), { recursive: true });
  const recovered = projectJson(photos.slice(0, 1), 3);
  await writeFile(
    join(dataHome, APP_ID, 'recovery.json'),
    JSON.stringify({ savedAt: '2026-01-02T03:04:05.000Z', path: null, project: recovered }),
  );
  const app = await start({ env: { XDG_DATA_HOME: dataHome }, args: [projectFile] });
  await answerQuestion(app, true); // Recover unsaved work?
  await answerQuestion(app, false); // You have unsaved changes. Continue and open another project?
  const state = await waitForState(app, (s) => s.photos.length === 1);
  assert.equal(state.style.spacingMm, 3);
  assert.equal(state.unsaved, true);
  assert.equal(state.brandTitle, 'Unsaved project');
  await screenshot(app, 'project-launch-kept-recovered', { afterDialog: true });
});

test('a file that is not a project leaves the editor empty with the one message', async () => {
  const notAProject = join(scratch, 'notes.tvq');
  await writeFile(notAProject, 'just some notes');
  const app = await start({ args: [notAProject] });
  const state = await waitForState(app, (s) => s.banner.length > 0);
  assert.deepEqual(state.banner, [
    'Couldn’t open that file, it doesn’t look like a Tavolux (.tvq) project.',
  ]);
  assert.equal(state.photos.length, 0);
  assert.equal(state.brandTitle, 'Unsaved project');
});
