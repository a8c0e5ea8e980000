// A project saved, changed and opened again in the real window, with the native dialogs.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { copyFile, readFile, writeFile } from 'node:fs/promises';
import { setTimeout as sleep } from 'node:timers/promises';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { helper, openApp, PATIENCE_MS } from '../lib/app.mjs';
import { startProcess } from '../lib/processes.mjs';
import {
  answerQuestion,
  chooseFile,
  clickButton,
  editorState,
  facePhotos,
  importPhotos,
  pressKeys,
  waitForState,
  screenshot,
} from './project-support.mjs';

let app;

before(async () => (app = await openApp()));

after(() => app?.close());

test('save a project, change it, open it again', async () => {
  const photos = await importPhotos(app, await facePhotos(join(app.scratch, 'photos')));
  const before = await waitForState(app, (state) => state.unsaved);
  assert.equal(before.brand, 'Tavolux •');
  assert.equal(before.brandTitle, 'Unsaved project');

  const file = join(app.scratch, 'alps.tvq');
  await clickButton(app, 'Save');
  await chooseFile(app, 'Save project', file);
  const saved = await waitForState(app, (state) => !state.unsaved && state.recent.length > 0);
  assert.equal(saved.brand, 'Tavolux');
  assert.equal(saved.brandTitle, file);
  assert.deepEqual(saved.recent, ['Recent…', 'alps.tvq']);
  const bytes = await readFile(file);
  assert.deepEqual([...bytes.subarray(0, 4)], [0x1f, 0x8b, 0x08, 0x00]);
  const project = JSON.parse(gunzipSync(bytes).toString('utf8'));
  assert.deepEqual(Object.keys(project), [
    'version',
    'photos',
    'page',
    'style',
    'centerpiece',
    'layout',
    'colourSort',
  ]);
  assert.deepEqual(
    project.photos.map((p) => p.id),
    photos.photos.map((p) => p.id),
  );
  assert.ok(project.photos.every((p) => p.thumb.startsWith('data:image/')));
  await screenshot(app, 'project-saved', { afterDialog: true });

  await app.script('window.tavoluxEditor.doc.style.spacingMm = 12');
  await waitForState(app, (state) => state.unsaved && state.brand === 'Tavolux •');
  await screenshot(app, 'project-changed');

  // Ctrl+O asks first, then opens the file chosen.
  await pressKeys(app, 'ctrl+o');
  await answerQuestion(app, 'Return');
  await chooseFile(app, 'Open', file);
  const reopened = await waitForState(
    app,
    (state) => state.style.spacingMm === 3 && !state.unsaved,
  );
  assert.deepEqual(reopened.photos, photos.photos);
  assert.equal(reopened.plan, photos.plan);
  assert.deepEqual(reopened.banner, []);
  await screenshot(app, 'project-reopened', { afterDialog: true });

  // Save again goes to the same file without a dialog.
  await app.script('window.tavoluxEditor.doc.style.marginMm = 20');
  await waitForState(app, (state) => state.unsaved);
  await pressKeys(app, 'ctrl+s');
  await waitForState(app, (state) => !state.unsaved);
  const again = JSON.parse(gunzipSync(await readFile(file)).toString('utf8'));
  assert.equal(again.style.marginMm, 20);
  assert.equal(existsSync(app.recoveryFile()), false);
});

/** Where each toolbar control lies: its left, right and top edges, and the window's width. */
const toolbarBoxes = () =>
  app.script(`return {
    width: window.innerWidth,
    boxes: [...document.querySelectorAll('.toolbar > *')].map((element) => {
      const box = element.getBoundingClientRect();
      return { name: element.textContent.trim(), left: box.left, right: box.right, top: box.top };
    }),
  };`);

test('with a recent list the toolbar fits the window, wrapping only when narrow', async () => {
  const window = await app.windowId();
  assert.ok((await editorState(app)).recent.length > 1);
  const wide = await toolbarBoxes();
  const tops = wide.boxes.map((box) => box.top);
  assert.ok(Math.max(...tops) - Math.min(...tops) < 10, JSON.stringify(wide.boxes));
  try {
    await app.xdotool('windowsize', '--sync', window, 1000, 720);
    await app.session.wait(async () => (await toolbarBoxes()).width === 1000, PATIENCE_MS);
    const narrow = await toolbarBoxes();
    for (const { width, boxes } of [wide, narrow]) {
      for (const box of boxes) {
        assert.ok(box.left >= 0 && box.right <= width, JSON.stringify(box));
      }
    }
    await screenshot(app, 'project-narrow-toolbar');
  } finally {
    await app.xdotool('windowsize', '--sync', window, 1440, 940);
  }
});

test('a file that is no project is refused with one message and the work stays', async () => {
  const before = await editorState(app);
  const bad = join(app.scratch, 'broken.tvq');
  // A gzip stream cut off after its first bytes.
  await writeFile(bad, Buffer.from([0x1f, 0x8b, 0x08, 0x00, 1, 2]));
  await app.script('window.tavoluxEditor.doc.style.spacingMm = 7');
  await waitForState(app, (state) => state.unsaved);
  await clickButton(app, 'Open…');
  await answerQuestion(app, 'Return');
  await chooseFile(app, 'Open', bad);
  const after = await waitForState(app, (state) => state.banner.length > 0);
  assert.deepEqual(after.banner, [
    'Couldn’t open that file, it doesn’t look like a Tavolux (.tvq) project.',
  ]);
  assert.deepEqual(after.photos, before.photos);
  assert.equal(after.style.spacingMm, 7);
  await screenshot(app, 'project-refused', { afterDialog: true });
  assert.deepEqual((await editorState(app)).banner, after.banner);
});

test('a project file dropped on the window opens as a project', async () => {
  // Saved first, so that the drop asks nothing (the question itself is the page's unit tests').
  await pressKeys(app, 'ctrl+s');
  await waitForState(app, (state) => !state.unsaved);
  const dropped = join(app.scratch, 'ALPS-COPY.TVQ');
  await copyFile(join(app.scratch, 'alps.tvq'), dropped);
  // The drag source sits right of the centred window (the screen is 2200 px wide).
  const source = await startProcess(helper('e2e-drag-source'), [1950, 200, dropped], {
    env: app.env,
    ready: 'ready',
  });
  try {
    const window = await app.windowGeometry();
    await app.xdotool('mousemove', '--sync', 2030, 280);
    await app.xdotool('mousedown', 1);
    for (const [x, y] of [
      [2010, 280],
      [1970, 290],
      [window.x + 900, window.y + 380],
      [window.x + 700, window.y + 400],
    ]) {
      await app.xdotool('mousemove', '--sync', x, y);
      await sleep(150);
    }
    await app.xdotool('mouseup', 1);
    const opened = await waitForState(app, (state) => state.brandTitle === dropped);
    assert.equal(opened.style.spacingMm, 7);
    assert.equal(opened.unsaved, false);
    assert.equal(opened.photos.length, 3);
    assert.equal(opened.recent[1], 'ALPS-COPY.TVQ');
  } finally {
    await source.stop();
  }
});
