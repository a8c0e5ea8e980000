// Exporting the page in each of the four formats through the save dialog, and the exported page
// against the stage's own drawing of the same document.
import assert from 'node:assert/strict';
import { readFile, rename, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { ARTIFACTS, PATIENCE_MS, openApp } from '../lib/app.mjs';
import { clickButton, exportPage } from './project-support.mjs';
import {
  SIX_PHOTOS,
  cellColours,
  colourDistance,
  gradientPhotos,
  importAndArrange,
  painted,
  rgbPixels,
  stagePixels,
} from './stage-support.mjs';

// 1800 × 1200 px at 150 DPI: 12 × 8 inches, 864 × 576 points.
const PAGE = { unit: 'px', width: 1800, height: 1200, dpi: 150 };

let app;

before(async () => {
  let paths;
  app = await openApp({
    prepare: async (scratch) => {
      paths = await gradientPhotos(join(scratch, 'photos'), SIX_PHOTOS);
    },
  });
  await app.script('Object.assign(window.tavoluxEditor.doc.page, arguments[0])', PAGE);
  await importAndArrange(app, paths);
});

after(() => app?.close());

/**
 * Presses "Export…", names the file in the save dialog and waits until the export is over; returns
 * the banner's messages but the reminder of photos that print soft, which a photo zoomed in by hand
 * may bring.
 */
async function exportTo(path) {
  await app.script(`
    window.__e2eExportProgress = [];
    window.__e2eStopListening?.();
    window.__e2eStopListening = window.tavolux.listen('export-progress', () => {
      const text = document.querySelector('.progress-strip')?.textContent;
      if (text) window.__e2eExportProgress.push(text.trim());
    });`);
  await exportPage(app, path);
  const messages = await app.script('return [...window.tavoluxEditor.banner.messages]');
  return messages.filter((text) => !/^\d+ photos? prints? below 150 ppi$/.test(text));
}

function pngSize(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

function jpegSize(bytes) {
  assert.deepEqual([...bytes.subarray(0, 2)], [0xff, 0xd8]);
  for (let at = 2; at < bytes.length;) {
    const marker = bytes[at + 1];
    if (marker === 0xc0) return [bytes.readUInt16BE(at + 7), bytes.readUInt16BE(at + 5)];
    at += 2 + bytes.readUInt16BE(at + 2);
  }
  throw new Error('no baseline frame header');
}

// The extended format, whose VP8X chunk gives the canvas size (each side less one, 24 bits).
function webpSize(bytes) {
  assert.equal(bytes.toString('latin1', 0, 4), 'RIFF');
  assert.equal(bytes.toString('latin1', 8, 16), 'WEBPVP8X');
  return [bytes.readUIntLE(24, 3) + 1, bytes.readUIntLE(27, 3) + 1];
}

test('each format is written at full size, its kind chosen by the extension', async () => {
  const cells = await app.script(
    'return window.tavoluxEditor.documentCells().filter(Boolean).length',
  );
  const cases = [
    ['page.png', (bytes) => pngSize(bytes)],
    ['page.webp', (bytes) => webpSize(bytes)],
    ['page.JPG', (bytes) => jpegSize(bytes)],
    [
      'page.pdf',
      (bytes) => {
        const text = bytes.toString('latin1');
        assert.equal(text.slice(0, 8), '%PDF-1.4');
        const box = /\/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]/.exec(text);
        assert.deepEqual([Number(box[1]), Number(box[2])], [864, 576]);
        const image = /\/Subtype \/Image \/Width (\d+) \/Height (\d+)/.exec(text);
        return [Number(image[1]), Number(image[2])];
      },
    ],
  ];
  for (const [name, size] of cases) {
    const path = join(app.scratch, name);
    assert.deepEqual(await exportTo(path), [], name);
    assert.deepEqual(size(await readFile(path)), [1800, 1200], name);
    const progress = await app.script('return window.__e2eExportProgress');
    for (const text of progress) assert.match(text, new RegExp(`^Exporting… \\d+ of ${cells}$`));
  }
  // The folder of the last export is suggested next time.
  assert.equal(await app.script("return localStorage.getItem('tavolux.export-dir')"), app.scratch);
});

test("the exported page shows the stage's cells with the same photos in them", async () => {
  await app.script(`
    const { doc, ui } = window.tavoluxEditor;
    ui.selectedSlot = null;
    doc.layout.lockedIds = [];
    // One photo panned and zoomed by hand, one letterboxed, so framing is compared too.
    const [first, second] = doc.layout.assignment;
    Object.assign(doc.photos.find((p) => p.id === first), { manual: true, zoom: 1.8, focusX: 0.2, focusY: 0.8 });
    doc.photos.find((p) => p.id === second).fit = 'contain';`);
  await painted(app);
  const path = join(app.scratch, 'compare.png');
  assert.deepEqual(await exportTo(path), []);
  await painted(app);
  const { stage, cells, backing } = await stagePixels(app);
  const exported = await rgbPixels(path, backing[0], backing[1]);
  const scale = backing[0] / PAGE.width;
  const seen = cells.map((cell) => cell && cellColours(stage, cell, scale));
  cells.forEach((cell, slot) => {
    if (!cell) return;
    const got = cellColours(exported, cell, scale);
    for (const half of [0, 1])
      assert.ok(
        colourDistance(got[half], seen[slot][half]) < 24,
        `slot ${slot}: ${got} vs ${seen[slot]}`,
      );
    // Every other cell shows something else, so a photo in the wrong cell would be caught.
    seen.forEach((other, j) => {
      if (other && j !== slot)
        assert.ok(
          Math.max(colourDistance(got[0], other[0]), colourDistance(got[1], other[1])) > 40,
        );
    });
  });
  await app.screenshot('export-compared-stage');
});

test('a photo gone from disk: the preview warns, the export names the blank cell', async () => {
  const gone = await app.script(
    'const { doc } = window.tavoluxEditor; return doc.photos.find((p) => p.id === doc.layout.assignment[0]).path',
  );
  await rename(gone, `${gone}.away`);
  try {
    await clickButton(app, '⛶ Preview');
    const warning = await app.session.wait(
      () =>
        app.script(
          "return document.querySelector('.preview-overlay .warning')?.textContent.trim()",
        ),
      PATIENCE_MS,
    );
    assert.equal(warning, '⚠ 1 source photo is missing, so its cell is shown blank.');
    await app.session.wait(
      () => app.script("return document.querySelector('.preview-overlay img')?.complete"),
      PATIENCE_MS,
    );
    await painted(app);
    await app.screenshot('export-preview-missing');
    await app.xdotool('key', 'Escape');
    assert.deepEqual(await exportTo(join(app.scratch, 'blank.png')), [
      'Exported, but 1 image couldn’t be read and was left blank.',
    ]);
  } finally {
    await rename(`${gone}.away`, gone);
  }
});

test('a page with only a text box exports the box alone', async () => {
  await app.script(`
    const { doc } = window.tavoluxEditor;
    doc.photos.splice(0);
    doc.centerpiece = { kind: 'box', aspect: 2, bg: '#222222', radius: 0.04, borderWidth: 0.004,
      borderColor: '#777777', padding: 0.08,
      text: { content: 'Only words', size: 0.13, color: '#ffffff', font: 'serif', bold: true,
        italic: false, align: 'center' } };
    doc.layout.plan = { panels: [], centerpiece: { aspect: 2 }, centerpieceSlot: 0, slotCount: 1 };
    doc.layout.assignment = [''];`);
  const path = join(app.scratch, 'box.png');
  assert.deepEqual(await exportTo(path), []);
  const picture = await rgbPixels(path, 180, 120);
  // The centre of the dark plaque and a page corner.
  const [plaque] = cellColours(picture, { x: 60, y: 52, w: 10, h: 4 }, 1);
  assert.ok(colourDistance(plaque, [0x22, 0x22, 0x22]) < 10, String(plaque));
  assert.deepEqual([...picture.data.subarray(0, 3)], [255, 255, 255]);
});
