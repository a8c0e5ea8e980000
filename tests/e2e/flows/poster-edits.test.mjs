// Edits that hold with cells shaped like their photos: a locked photo keeps its cell through a
// shuffle and a turn of another photo, a turn keeps the swaps made by hand, and an export named
// without an extension is written in the chosen type under the whole name.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { By, PATIENCE_MS } from '../lib/app.mjs';
import { exportPage } from './project-support.mjs';
import { cellPoint, dragOnScreen, openStage, painted, pressAndPaint } from './stage-support.mjs';

const SHAPES = [
  [1200, 900],
  [900, 1200],
  [1600, 900],
  [1000, 1000],
];
const COLOURS = ['red', 'green', 'blue', 'orange', 'purple', 'teal', 'gold'];
const SPECS = Array.from({ length: 14 }, (_, i) => {
  const [width, height] = SHAPES[i % SHAPES.length];
  return [`photo-${i}.jpg`, width, height, COLOURS[i % COLOURS.length], 'white'];
});

let app;

before(async () => {
  app = await openStage(SPECS);
  await clickIn('.layout-panel .cell-shapes button', 'Match photos');
  await app.session.wait(
    async () => (await state()).cellShapes === 'photo' && (await state()).worstOff < 1.15,
    PATIENCE_MS,
  );
  await painted(app);
});

after(() => app?.close());

async function clickIn(selector, text) {
  for (const button of await app.session.findElements(By.css(selector))) {
    if ((await button.getText()).trim() === text) return button.click();
  }
  throw new Error(`no button ${text} in ${selector}`);
}

/** The layout, the cells, the locks, the selection and the photos' sizes and turns. */
function state() {
  return app.script(`
    const { doc, ui, documentCells } = window.tavoluxEditor;
    const cells = documentCells();
    const byId = new Map(doc.photos.map((p) => [p.id, p]));
    const off = doc.layout.assignment.map((id, slot) => {
      const photo = byId.get(id);
      const cell = cells[slot];
      if (!photo || !cell) return 1;
      const ratio = cell.w / cell.h / (photo.width / photo.height);
      return Math.max(ratio, 1 / ratio);
    });
    return {
      cellShapes: doc.layout.cellShapes,
      plan: JSON.stringify(doc.layout.plan),
      assignment: [...doc.layout.assignment],
      locked: [...doc.layout.lockedIds],
      selected: ui.selectedSlot,
      cells,
      rotation: Object.fromEntries(doc.photos.map((p) => [p.id, p.rotation ?? 0])),
      worstOff: Math.max(...off),
    };`);
}

const cellOf = (now, id) => now.cells[now.assignment.indexOf(id)];

function assertSameRect(actual, expected, what) {
  for (const key of ['x', 'y', 'w', 'h']) {
    assert.ok(
      Math.abs(actual[key] - expected[key]) < 0.5,
      `${what}: ${key} ${actual[key]} against ${expected[key]}`,
    );
  }
}

/** Selects the cell of `slot` with a click. */
async function select(slot) {
  const point = await cellPoint(app, slot);
  await app.xdotool('mousemove', '--sync', point.x, point.y);
  await app.xdotool('click', 1);
  await painted(app);
}

/** Turns the selected photo with "r" and waits until the layout has followed. */
async function turnSelected() {
  const before = await state();
  const id = before.assignment[before.selected];
  await pressAndPaint(app, 'r');
  await app.session.wait(async () => {
    const now = await state();
    return now.rotation[id] !== before.rotation[id] && now.plan !== before.plan;
  }, PATIENCE_MS);
  await painted(app);
  return id;
}

/** The text of the cell menu of `slot`, closed again with Escape. */
async function cellMenuText(slot) {
  const point = await cellPoint(app, slot);
  await app.xdotool('mousemove', '--sync', point.x, point.y);
  await app.xdotool('click', 3);
  const text = await app.session.findElement(By.css('.cell-menu')).getText();
  await pressAndPaint(app, 'Escape');
  return text;
}

test('a locked photo keeps its cell through a shuffle and a turn of another photo', async () => {
  await select(3);
  await pressAndPaint(app, 'l');
  const locked = await state();
  const id = locked.assignment[3];
  assert.deepEqual(locked.locked, [id]);
  const rect = cellOf(locked, id);

  await clickIn('.layout-panel button', '⤮ Shuffle layout');
  await app.session.wait(async () => (await state()).plan !== locked.plan, PATIENCE_MS);
  await painted(app);
  const shuffled = await state();
  assert.notDeepEqual(shuffled.assignment, locked.assignment);
  assertSameRect(cellOf(shuffled, id), rect, 'after the shuffle');
  assert.ok(shuffled.worstOff < 1.15, `cells stray ${shuffled.worstOff}× from their photos`);
  assert.match(await cellMenuText(shuffled.assignment.indexOf(id)), /Unlock cell/);
  await app.screenshot('poster-lock-after-shuffle');

  // A photo that is not square, so that the turn changes its shape.
  const other = shuffled.assignment.findIndex(
    (photo, slot) =>
      photo && photo !== id && Math.abs(shuffled.cells[slot].w / shuffled.cells[slot].h - 1) > 0.1,
  );
  await select(other);
  await turnSelected();
  const turned = await state();
  assertSameRect(cellOf(turned, id), rect, 'after the turn');
  assert.ok(turned.worstOff < 1.15, `cells stray ${turned.worstOff}× from their photos`);
  assert.match(await cellMenuText(turned.assignment.indexOf(id)), /Unlock cell/);
  await app.screenshot('poster-lock-after-turn');
});

test('a turn keeps the swaps made by hand and the selection', async () => {
  // Without locks, no cell is held in place around the turned photo.
  await app.script('window.tavoluxEditor.doc.layout.lockedIds.splice(0)');
  const before = await state();
  const free = before.assignment
    .map((id, slot) => (id && !before.locked.includes(id) ? slot : -1))
    .filter((slot) => slot >= 0);
  const [from, to] = free;
  const turnAt = free
    .slice(2)
    .find((slot) => Math.abs(before.cells[slot].w / before.cells[slot].h - 1) > 0.1);
  await dragOnScreen(app, await cellPoint(app, from), await cellPoint(app, to));
  await painted(app);
  const swapped = await state();
  assert.equal(swapped.assignment[from], before.assignment[to]);
  assert.equal(swapped.assignment[to], before.assignment[from]);

  await select(turnAt);
  await turnSelected();
  const after = await state();
  assert.deepEqual(after.assignment, swapped.assignment);
  assert.equal(after.selected, turnAt);
  assert.ok(after.worstOff < 1.15, `cells stray ${after.worstOff}× from their photos`);
  await app.screenshot('poster-turn-keeps-swaps');
});

test('an export named without an extension is written in the chosen type under the whole name', async () => {
  const named = join(app.scratch, 'grandma-poster');
  const written = `${named}.png`;
  await exportPage(app, named, written);
  assert.ok(!existsSync(named), 'nothing is written under the bare name');
  const bytes = await readFile(written);
  assert.deepEqual([...bytes.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  const banner = await app.session.wait(async () => {
    const found = await app.session.findElements(By.css('.banner[role="status"]'));
    return found.length > 0 ? found[0].getText() : false;
  }, PATIENCE_MS);
  assert.match(banner, /Saved grandma-poster\.png/);
  await app.screenshot('poster-export-banner');
});
