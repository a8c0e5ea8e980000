// Work that was never saved comes back after the program was killed, when the user wants it.
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { basename, join } from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import { APP_ID, PATIENCE_MS, openApp } from '../lib/app.mjs';
import { waitForExit } from '../lib/processes.mjs';
import { makeScratch, removeScratch } from '../lib/scratch.mjs';
import {
  answerQuestion,
  editorState,
  facePhotos,
  importPhotos,
  programPid,
  waitForQuestion,
  waitForStartup,
  waitForState,
  screenshot,
} from './project-support.mjs';

let scratch;
let recoveryText;
let photos;
const apps = [];

before(async () => (scratch = await makeScratch('recovery')));

afterEach(async () => {
  for (const app of apps.splice(0)) await app.close();
});

after(() => removeScratch(scratch));

/** A program whose data folder is `dataHome`, kept when the program ends. */
async function start(dataHome) {
  const app = await openApp({ env: { XDG_DATA_HOME: dataHome } });
  apps.push(app);
  return app;
}

/** The recovery files in a data folder. */
function recoveryFiles(dataHome) {
  const folder = join(dataHome, APP_ID);
  return existsSync(folder)
    ? readdirSync(folder).filter((name) => /^recovery.*\.json$/.test(name))
    : [];
}

/** A data folder holding `text` as the recovery file an earlier version left. */
async function dataHomeWith(name, text) {
  const dataHome = join(scratch, name);
  await mkdir(join(dataHome, APP_ID), { recursive: true });
  await writeFile(join(dataHome, APP_ID, 'recovery.json'), text);
  return dataHome;
}

/** The recovery file's text once its project satisfies `wanted`; the file is rewritten whole. */
async function waitForRecovery(path, wanted) {
  for (const end = Date.now() + PATIENCE_MS; Date.now() < end;) {
    const text = existsSync(path) ? await readFile(path, 'utf8') : null;
    if (text && wanted(JSON.parse(JSON.parse(text).project))) return text;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${path} never held the awaited project`);
}

test('killed during work, the program offers the work back at the next start', async () => {
  const dataHome = join(scratch, 'killed');
  const first = await start(dataHome);
  photos = await importPhotos(first, await facePhotos(join(scratch, 'photos')));
  await first.script('window.tavoluxEditor.doc.style.spacingMm = 8');
  const recovery = first.recoveryFile();
  // Written after two seconds of quiet.
  recoveryText = await waitForRecovery(recovery, (project) => project.style.spacingMm === 8);
  assert.deepEqual(Object.keys(JSON.parse(recoveryText)), ['savedAt', 'path', 'project']);

  const pid = await programPid(first);
  process.kill(pid, 'SIGKILL');
  assert.ok(await waitForExit(pid));
  assert.ok(existsSync(recovery), 'the recovery file went with the program');

  const second = await start(dataHome);
  await answerQuestion(second, true);
  const restored = await waitForState(
    second,
    (state) => state.photos.length === 3 && state.unsaved,
  );
  assert.deepEqual(restored.photos, photos.photos);
  assert.equal(restored.plan, photos.plan);
  assert.equal(restored.style.spacingMm, 8);
  assert.equal(restored.brand, 'Tavolux •');
  assert.equal(restored.brandTitle, 'Unsaved project');
  await screenshot(second, 'project-recovered', { afterDialog: true });
  assert.ok(existsSync(second.recoveryFile()), 'the recovered work is not on disk yet');
  assert.equal(existsSync(recovery), false, 'the left work was not taken over');
});

test('declining the offer deletes the recovery file and starts empty', async () => {
  const dataHome = await dataHomeWith('declined', recoveryText);
  const app = await start(dataHome);
  await answerQuestion(app, false);
  for (let i = 0; i < 50 && recoveryFiles(dataHome).length > 0; i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.deepEqual(recoveryFiles(dataHome), []);
  const state = await editorState(app);
  assert.deepEqual(state.photos, []);
  assert.equal(state.unsaved, false);
});

test('closing the window while the offer is asked keeps the work for the next start', async () => {
  const dataHome = await dataHomeWith('closed-while-asked', recoveryText);
  const app = await start(dataHome);
  const pid = app.pid;
  await waitForQuestion(app);
  await app.requestClose();
  assert.ok(await waitForExit(pid), 'the window did not close');
  const left = recoveryFiles(dataHome);
  assert.equal(left.length, 1);
  assert.equal(await readFile(join(dataHome, APP_ID, left[0]), 'utf8'), recoveryText);
});

test('a recovery file that cannot be understood is deleted without a question', async () => {
  const dataHome = await dataHomeWith('damaged', '{"savedAt": "2025-01-31T18:0');
  const app = await start(dataHome);
  for (let i = 0; i < 50 && recoveryFiles(dataHome).length > 0; i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.deepEqual(recoveryFiles(dataHome), []);
  assert.deepEqual((await editorState(app)).photos, []);
});

test('two windows at once keep one recovery file each; closing one leaves the other’s', async () => {
  const dataHome = join(scratch, 'two');
  const one = await start(dataHome);
  const two = await start(dataHome);
  // Until a page has settled its start a close keeps the recovery file, and the start's offer
  // would take the text written here for a damaged file.
  await Promise.all([one, two].map((app) => waitForStartup(app)));
  await one.invoke('write_autosave', { contents: 'work of one' });
  await two.invoke('write_autosave', { contents: 'work of two' });
  const [fileOne, fileTwo] = [one.recoveryFile(), two.recoveryFile()];
  assert.notEqual(fileOne, fileTwo);
  assert.deepEqual(
    recoveryFiles(dataHome).sort(),
    [fileOne, fileTwo].map((f) => basename(f)).sort(),
  );
  assert.equal(await readFile(fileOne, 'utf8'), 'work of one');

  // From the file's own name: the scratch folder's random name may also read "recovery-" and digits.
  const pid = Number(/^recovery-(\d+)\.json$/.exec(basename(fileOne))[1]);
  await one.requestClose();
  assert.ok(await waitForExit(pid));
  assert.equal(existsSync(fileOne), false);
  assert.equal(await readFile(fileTwo, 'utf8'), 'work of two');
});
