// Photos into the editor: a folder through the import routine, then a folder dropped for real;
// the mosaic arranges every photo, shuffles, and follows a new page preset.
import assert from 'node:assert/strict';
import { execFile as execFileCallback } from 'node:child_process';
import { copyFile, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';
import { By, PATIENCE_MS, ROOT, helper, openApp } from '../lib/app.mjs';
import { startProcess } from '../lib/processes.mjs';

const execFile = promisify(execFileCallback);
const FACES = join(ROOT, 'tests', 'fixtures', 'faces');
// The drag source sits right of the centred window (the screen is 2200 px wide).
const SOURCE = { x: 1950, y: 200, centreX: 2030, centreY: 280 };

let app;
let firstFolder;
let dropFolder;

/** A photo of `width` × `height` with a two-colour gradient, as a camera-sized JPEG would be. */
async function photo(path, width, height, from, to) {
  await execFile('convert', ['-size', `${width}x${height}`, `gradient:${from}-${to}`, path]);
}

/** Two folders of photos to import, the second one to drop. */
async function makePhotoFolders(scratch) {
  firstFolder = join(scratch, 'holiday');
  dropFolder = join(scratch, 'dropped');
  await mkdir(join(firstFolder, 'day two'), { recursive: true });
  await mkdir(dropFolder);
  const colours = ['red', 'orange', 'gold', 'green', 'teal', 'blue', 'purple', 'pink', 'brown'];
  await Promise.all(
    colours.map((colour, index) => {
      const [w, h] = index % 3 === 0 ? [600, 400] : index % 3 === 1 ? [400, 600] : [500, 500];
      const folder = index < 6 ? firstFolder : join(firstFolder, 'day two');
      return photo(join(folder, `IMG_00${10 + index}.jpg`), w, h, colour, 'white');
    }),
  );
  // Not an image at all: it comes back as a load error while the others are added.
  await writeFile(join(firstFolder, 'notes.jpg'), 'shopping list');
  for (const name of ['sample1.jpg', 'sample2.jpg', 'sample3.jpg']) {
    await copyFile(join(FACES, name), join(dropFolder, name));
  }
}

before(async () => (app = await openApp({ prepare: makePhotoFolders })));
after(() => app?.close());

const editorState = () =>
  app.script(`
    const { doc, ui, banner } = window.tavoluxEditor;
    return {
      photos: doc.photos.map((p) => ({ id: p.id, name: p.name, faces: p.faces.length })),
      plan: doc.layout.plan ? JSON.stringify(doc.layout.plan) : null,
      assignment: [...doc.layout.assignment],
      page: { ...doc.page },
      progress: ui.progress && { ...ui.progress },
      banner: [...banner.messages],
    };`);

/** Saves a screenshot once the stage's thumbnails have loaded and the page has painted them. */
async function screenshot(name) {
  await app.session.wait(
    async () => (await app.script('return window.tavoluxStage.pendingImages()')) === 0,
    PATIENCE_MS,
    'the thumbnails did not load',
  );
  await app.session.executeAsyncScript(
    'requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(arguments[0], 100)));',
  );
  await app.screenshot(name);
}

/** Waits until every photo of the document is in a cell of the arrangement. */
async function waitForMosaic(count) {
  let state;
  await app.session.wait(async () => {
    state = await editorState();
    const placed = new Set(state.assignment.filter(Boolean));
    return (
      state.photos.length === count &&
      state.plan !== null &&
      state.photos.every((p) => placed.has(p.id))
    );
  }, PATIENCE_MS);
  return state;
}

test('a folder imports through the routine, with progress, errors in the banner and a mosaic', async () => {
  // Progress events are sampled as the page shows them, while the backend loads.
  await app.script(
    `
    window.__e2eProgress = [];
    window.tavolux.listen('import-progress', () => {
      const text = document.querySelector('.progress-strip')?.textContent;
      if (text) window.__e2eProgress.push(text);
    });
    window.tavoluxEditor.runImport(() => window.tavoluxEditor.importDropped(arguments[0]));`,
    [firstFolder],
  );
  const state = await waitForMosaic(9);
  assert.deepEqual(
    state.photos.map((p) => p.name),
    [
      'IMG_0010.jpg',
      'IMG_0011.jpg',
      'IMG_0012.jpg',
      'IMG_0013.jpg',
      'IMG_0014.jpg',
      'IMG_0015.jpg',
      'IMG_0016.jpg',
      'IMG_0017.jpg',
      'IMG_0018.jpg',
    ],
  );
  assert.equal(state.banner.length, 1, state.banner.join(' | '));
  assert.match(state.banner[0], /notes\.jpg/);
  assert.equal(state.progress, null);
  const shown = await app.script('return window.__e2eProgress');
  assert.ok(
    shown.some((text) => /^Detecting faces… \d+ of 10, \S+\.jpg$/.test(text.trim())),
    shown.join(' | '),
  );
  const cards = await app.session.findElements(By.css('.tray .card'));
  assert.equal(cards.length, 9);
  assert.equal(
    await app.script(`return document.querySelector('.photo-count').textContent`),
    '9 photos',
  );
  await screenshot('editor-imported');
});

test('importing the same folder again skips every photo with one notice', async () => {
  await app.script(
    `return window.tavoluxEditor.runImport(() => window.tavoluxEditor.importDropped(arguments[0]));`,
    [firstFolder],
  );
  const state = await editorState();
  assert.equal(state.photos.length, 9);
  // notes.jpg was never added, so it is loaded (and fails) again; the nine photos are skipped.
  assert.equal(state.banner.at(-1), 'Skipped 9 photos already in the project.');
});

test('Shuffle gives a new arrangement of the same photos', async () => {
  const before = await editorState();
  const shown = (state) => JSON.stringify([state.plan, state.assignment]);
  await app.session.findElement(By.xpath(`//button[contains(., 'Shuffle layout')]`)).click();
  let state;
  await app.session.wait(async () => {
    state = await editorState();
    return state.plan !== null && shown(state) !== shown(before);
  }, PATIENCE_MS);
  state = await waitForMosaic(9);
  assert.deepEqual(
    new Set(state.assignment.filter(Boolean)),
    new Set(before.photos.map((p) => p.id)),
  );
});

test('a page preset re-lays the same plan on the new page', async () => {
  const before = await editorState();
  const preset = await app.session.findElement(By.css('.page-panel select'));
  await preset.findElement(By.xpath(`./option[. = 'Social · Story']`)).click();
  const state = await editorState();
  assert.deepEqual(
    {
      unit: state.page.unit,
      width: state.page.width,
      height: state.page.height,
      dpi: state.page.dpi,
    },
    { unit: 'px', width: 1080, height: 1920, dpi: 96 },
  );
  assert.equal(state.plan, before.plan);
  const readout = await app.script(
    `return document.querySelector('.page-panel .readout').textContent`,
  );
  assert.equal(readout.trim().replace(/\s+/g, ' '), 'Output: 1080 × 1920px (2.1 MP)');
  await screenshot('editor-story');
});

test('a folder dropped from a file manager shows the overlay and imports its photos', async () => {
  const source = await startProcess(helper('e2e-drag-source'), [SOURCE.x, SOURCE.y, dropFolder], {
    env: app.env,
    ready: 'ready',
  });
  try {
    const window = await app.windowGeometry();
    await app.xdotool('mousemove', '--sync', SOURCE.centreX, SOURCE.centreY);
    await app.xdotool('mousedown', 1);
    for (const [x, y] of [
      [SOURCE.centreX - 20, SOURCE.centreY],
      [SOURCE.centreX - 60, SOURCE.centreY + 10],
      [window.x + 900, window.y + 380],
      [window.x + 710, window.y + 400],
      [window.x + 700, window.y + 400],
    ]) {
      await app.xdotool('mousemove', '--sync', x, y);
      await sleep(150);
    }
    const overlay = await app.script(
      `return document.querySelector('.drop-overlay')?.textContent.trim()`,
    );
    assert.equal(overlay, '📥 Drop to import');
    await screenshot('editor-drop-overlay');
    await app.xdotool('mouseup', 1);
    // The source hands over the dropped paths after the release: it stays until they have landed.
    await waitForMosaic(12);
  } finally {
    await source.stop();
  }
  const state = await editorState();
  assert.equal(await app.script(`return document.querySelector('.drop-overlay')`), null);
  assert.deepEqual(
    state.photos.slice(9).map((p) => p.name),
    ['sample1.jpg', 'sample2.jpg', 'sample3.jpg'],
  );
  assert.ok(
    state.photos.slice(9).some((p) => p.faces > 0),
    'faces found in the sample photos',
  );
  const badges = await app.session.findElements(By.css('.tray .card .faces'));
  assert.ok(badges.length > 0);
  await screenshot('editor-dropped');
});

test('a tray card selects the cell of its photo and wears the selection ring', async () => {
  const state = await editorState();
  const target = state.photos.at(-1);
  await app.session.findElement(By.css(`.tray button[aria-label="Select ${target.name}"]`)).click();
  const selected = await app.script(`
    const { doc, ui } = window.tavoluxEditor;
    return {
      slotPhoto: doc.layout.assignment[ui.selectedSlot],
      ringed: [...document.querySelectorAll('.tray .card.selected')].map((card) => card.title),
    };`);
  assert.equal(selected.slotPhoto, target.id);
  assert.equal(selected.ringed.length, 1);
  assert.match(selected.ringed[0], new RegExp(`^${target.name} · `));
  await screenshot('editor-selected');
});

test('once the editor is on screen an uncaught error goes to the banner', async () => {
  await app.script(`
    setTimeout(() => { throw new Error('late failure in a handler'); });
    Promise.reject('a rejection nobody handled');`);
  await app.session.wait(
    async () =>
      (await app.script(`return document.querySelector('.banner')?.textContent ?? ''`)).includes(
        'late failure in a handler',
      ) ||
      (await app.script(`return document.querySelector('.banner')?.textContent ?? ''`)).includes(
        'a rejection nobody handled',
      ),
    PATIENCE_MS,
  );
  assert.ok(await app.script(`return Boolean(document.querySelector('.toolbar'))`));
  assert.equal(await app.script(`return document.querySelector('pre')`), null);
});
