// Printing through "Print to File": the page fitted on one sheet, a poster across sheets with the
// Poster tab's choices as remembered, and a cancel that sends nothing. The test build prints
// without the dialog into the file TAVOLUX_PRINT_EXPORT names.
import assert from 'node:assert/strict';
import { execFile as execFileCallback } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';
import { ARTIFACTS, openApp } from '../lib/app.mjs';
import { clickButton, exportPage } from './project-support.mjs';
import {
  SIX_PHOTOS,
  cellColours,
  colourDistance,
  gradientPhotos,
  importAndArrange,
  meanColour,
  painted,
  rgbPixels,
  stagePixels,
} from './stage-support.mjs';

const execFile = promisify(execFileCallback);

// A4 at 150 DPI on a dark page, so the printed page stands out from the white paper.
const A4 = { unit: 'mm', width: 210, height: 297, dpi: 150 };
const A3 = { unit: 'mm', width: 297, height: 420, dpi: 150 };

let app;
let scratch;
let printed;

before(async () => {
  scratch = await mkdtemp(join(tmpdir(), 'tavolux-e2e-print-'));
  printed = join(scratch, 'printed.pdf');
  const paths = await gradientPhotos(join(scratch, 'photos'), SIX_PHOTOS);
  app = await openApp({ env: { TAVOLUX_PRINT_EXPORT: printed } });
  await app.script(
    "Object.assign(window.tavoluxEditor.doc.page, arguments[0]); window.tavoluxEditor.doc.style.background = '#202020'",
    A4,
  );
  await importAndArrange(app, paths);
});

after(async () => {
  await app?.close();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

/** Presses "Print…" and waits until the print is over; returns the banner's messages. */
async function print() {
  await rm(printed, { force: true });
  await app.script('window.tavoluxEditor.banner.messages = []');
  await clickButton(app, 'Print…');
  await app.session.wait(
    () =>
      app.script(
        'return window.tavoluxEditor.ui.progress === null && window.tavoluxEditor.banner.messages.length > 0',
      ),
    60000,
  );
  return app.script('return [...window.tavoluxEditor.banner.messages]');
}

async function pdfInfo(path) {
  const { stdout } = await execFile('pdfinfo', [path]);
  return stdout;
}

test('Print… fitted on one sheet: the PDF shows the page and its photos in their cells', async () => {
  const messages = await print();
  assert.equal(messages[0], 'Sent the page to the printer.');
  assert.match(await pdfInfo(printed), /Pages:\s+1\n/);
  // The choices are remembered in the user's config folder for the next print.
  const settings = await readFile(
    join(app.env.XDG_CONFIG_HOME, 'tavolux', 'print-settings.ini'),
    'utf8',
  );
  assert.match(settings, /\[Poster\]\nacross-sheets=false\noverlap-mm=10\nmarks=true/);
  // Rendered, the dark page sits on white paper; each cell shows the stage's photo.
  const png = join(scratch, 'sheet');
  await execFile('pdftoppm', ['-r', '50', '-png', '-singlefile', printed, png]);
  await mkdir(ARTIFACTS, { recursive: true });
  await execFile('cp', [`${png}.png`, join(ARTIFACTS, 'print-fitted.png')]);
  const { stdout } = await execFile('identify', ['-format', '%w %h', `${png}.png`]);
  const [width, height] = stdout.split(' ').map(Number);
  const sheet = await rgbPixels(`${png}.png`, width, height);
  const dark = (x, y) => meanColour(sheet, { x, y, w: 1, h: 1 }).every((c) => c < 200);
  const rows = [...Array(height).keys()].filter((y) => dark(Math.round(width / 2), y));
  const columns = [...Array(width).keys()].filter((x) => dark(x, Math.round(height / 2)));
  const box = {
    x: columns[0],
    y: rows[0],
    w: columns.at(-1) - columns[0] + 1,
    h: rows.at(-1) - rows[0] + 1,
  };
  // The page keeps its shape, nearly the whole sheet.
  assert.ok(Math.abs(box.w / box.h - 210 / 297) < 0.02, JSON.stringify(box));
  assert.ok(box.h > 0.9 * height, JSON.stringify(box));
  await painted(app);
  const { stage, cells, page, backing } = await stagePixels(app);
  const stageScale = backing[0] / page.width;
  const sheetScale = box.w / page.width;
  cells.forEach((cell, slot) => {
    if (!cell) return;
    const want = cellColours(stage, cell, stageScale);
    const placed = {
      ...cell,
      x: cell.x + box.x / sheetScale,
      y: cell.y + box.y / sheetScale,
    };
    const got = cellColours(sheet, placed, sheetScale);
    for (const half of [0, 1])
      assert.ok(colourDistance(got[half], want[half]) < 40, `slot ${slot}: ${got} vs ${want}`);
  });
});

test('a poster across sheets of A4, as the Poster tab left it, with labels on every sheet', async () => {
  const config = join(app.env.XDG_CONFIG_HOME, 'tavolux');
  await mkdir(config, { recursive: true });
  await writeFile(
    join(config, 'print-settings.ini'),
    [
      '[Page Setup]',
      'Name=iso_a4',
      'DisplayName=A4',
      'Width=210',
      'Height=297',
      'MarginTop=6.35',
      'MarginBottom=6.35',
      'MarginLeft=6.35',
      'MarginRight=6.35',
      'Orientation=portrait',
      '',
      '[Poster]',
      'across-sheets=true',
      'overlap-mm=10',
      'marks=true',
      '',
    ].join('\n'),
  );
  await app.script('Object.assign(window.tavoluxEditor.doc.page, arguments[0])', A3);
  const messages = await print();
  // A3 over A4's printable 197.3 × 284.3 mm, less the label band, sharing 10 mm: 2 × 2.
  assert.equal(messages[0], 'Sent 4 sheets to the printer.');
  assert.match(await pdfInfo(printed), /Pages:\s+4\n/);
  const { stdout } = await execFile('pdftotext', ['-layout', printed, '-']);
  for (const label of [
    'Row 1 · Column 1 of 2 × 2',
    'Row 1 · Column 2 of 2 × 2',
    'Row 2 · Column 1 of 2 × 2',
    'Row 2 · Column 2 of 2 × 2',
  ])
    assert.ok(stdout.includes(label), `${label} in ${stdout}`);
  await mkdir(ARTIFACTS, { recursive: true });
  await execFile('pdftoppm', ['-r', '30', '-png', printed, join(ARTIFACTS, 'print-poster')]);
});

test('Cancel while the page is drawn sends no job and writes no file', async () => {
  // A page large enough to take a while to draw.
  await app.script(
    "Object.assign(window.tavoluxEditor.doc.page, { unit: 'px', width: 9000, height: 9000, dpi: 600 })",
  );
  await rm(printed, { force: true });
  await app.script('window.tavoluxEditor.banner.messages = []');
  await clickButton(app, 'Print…');
  const cancel = await app.session.wait(
    () => app.script("return document.querySelector('.progress-strip .cancel')"),
    20000,
  );
  await cancel.click();
  await app.session.wait(
    () => app.script('return window.tavoluxEditor.ui.progress === null'),
    60000,
  );
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.deepEqual(await app.script('return [...window.tavoluxEditor.banner.messages]'), []);
  assert.equal(existsSync(printed), false);
});

// Magenta is in none of the photos, whichever of them the shuffle puts at the left edge; the
// purple-to-black photo's middle would pass for the dark page.
const SHOP_BACKGROUND = [0xff, 0x00, 0xff];
const SHOP_BACKGROUND_CSS = '#ff00ff';

test('a PDF for a print shop: PDF/X-4 whose edge photos continue into the bleed', async () => {
  await app.script(`
    const { doc } = window.tavoluxEditor;
    Object.assign(doc.page, { unit: 'mm', width: 210, height: 297, dpi: 150, bleedMm: 3, cropMarks: true });
    doc.style.marginMm = 0;
    doc.style.background = '${SHOP_BACKGROUND_CSS}';`);
  await painted(app);
  const path = join(scratch, 'shop.pdf');
  await app.script('window.tavoluxEditor.banner.messages = []');
  await exportPage(app, path);
  const check = await execFile('qpdf', ['--check', path]);
  assert.match(check.stdout, /No syntax or stream encoding errors/);
  assert.match(await pdfInfo(path), /PDF subtype:\s+PDF\/X-4/);
  // Rendered at 50 DPI: the trim lies the bleed and the marks' room (3.05 + 6 mm) inside the media.
  await mkdir(ARTIFACTS, { recursive: true });
  const png = join(ARTIFACTS, 'print-shop-pdf');
  await execFile('pdftoppm', ['-r', '50', '-png', '-singlefile', path, png]);
  const { stdout } = await execFile('identify', ['-format', '%w %h', `${png}.png`]);
  const [width, height] = stdout.split(' ').map(Number);
  const sheet = await rgbPixels(`${png}.png`, width, height);
  const toPng = (mm) => (mm / 25.4) * 50;
  const trim = 3.048 + 6;
  const cell = (await app.script('return window.tavoluxEditor.documentCells()')).find(
    (c) => c && c.x === 0,
  );
  const y = toPng(trim + ((cell.y + cell.h / 2) / 150) * 25.4);
  const inBleed = meanColour(sheet, {
    x: toPng(trim - 1.5) - 1,
    y: y - 2,
    w: 2,
    h: 4,
  });
  const inside = meanColour(sheet, {
    x: toPng(trim + 1.5) - 1,
    y: y - 2,
    w: 2,
    h: 4,
  });
  assert.ok(colourDistance(inBleed, inside) < 40, `bleed ${inBleed} vs page ${inside}`);
  assert.ok(colourDistance(inBleed, SHOP_BACKGROUND) > 60, `bleed ${inBleed} is the background`);
  // Beyond the bleed, the paper is white but for the crop marks.
  const paper = meanColour(sheet, { x: toPng(2), y: height / 2, w: 2, h: 2 });
  assert.ok(
    paper.every((c) => c > 240),
    `paper ${paper}`,
  );
});
