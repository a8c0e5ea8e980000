// Working on the stage with the real pointer and keyboard: select, pan, swap, lock, rotate, zoom,
// the cell menu, a centrepiece photo and a text box, and the full-window preview.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { By, PATIENCE_MS } from '../lib/app.mjs';
import {
  SIX_PHOTOS,
  cellPoint,
  dragOnScreen,
  openStage,
  painted,
  pressAndPaint,
} from './stage-support.mjs';

let app;

before(async () => (app = await openStage(SIX_PHOTOS)));

after(() => app?.close());

const state = () =>
  app.script(`
    const { doc, ui } = window.tavoluxEditor;
    return {
      assignment: [...doc.layout.assignment],
      locked: [...doc.layout.lockedIds],
      selected: ui.selectedSlot,
      centerpiece: doc.centerpiece && JSON.parse(JSON.stringify(doc.centerpiece)),
      photos: Object.fromEntries(doc.photos.map((p) => [p.id, {
        manual: p.manual, focusX: p.focusX, focusY: p.focusY, zoom: p.zoom,
        width: p.width, height: p.height, rotation: p.rotation ?? 0,
      }])),
      plan: doc.layout.plan && { ...doc.layout.plan, panels: null },
    };`);

test('a click selects a cell, a drag inside it pans its photo', async () => {
  const before = await state();
  const centre = await cellPoint(app, 0);
  await app.xdotool('mousemove', '--sync', centre.x, centre.y);
  await app.xdotool('click', 1);
  assert.equal((await state()).selected, 0);

  const id = before.assignment[0];
  await dragOnScreen(app, centre, { x: centre.x + 25, y: centre.y + 25 });
  const after = await state();
  assert.deepEqual(after.assignment, before.assignment);
  const photo = after.photos[id];
  assert.equal(photo.manual, true);
  assert.ok(
    photo.focusX !== before.photos[id].focusX || photo.focusY !== before.photos[id].focusY,
    JSON.stringify(photo),
  );
  await painted(app);
  await app.screenshot('stage-selected-panned');
});

test('dragging a photo onto another cell swaps the two and undoes the pan on the way', async () => {
  const before = await state();
  const [a, b] = [before.assignment[1], before.assignment[2]];
  const from = await cellPoint(app, 1, 0.4, 0.5);
  const to = await cellPoint(app, 2);
  await dragOnScreen(app, from, to, { release: false });
  await painted(app);
  await app.screenshot('stage-carrying');
  await app.xdotool('mouseup', 1);
  const after = await state();
  assert.equal(after.assignment[1], b);
  assert.equal(after.assignment[2], a);
  assert.equal(after.photos[a].manual, before.photos[a].manual);
  assert.equal(after.photos[a].focusX, before.photos[a].focusX);
});

test('keys move the selection, lock a cell against swaps, rotate and zoom a photo', async () => {
  const start = await cellPoint(app, 0);
  await app.xdotool('mousemove', '--sync', start.x, start.y);
  await app.xdotool('click', 1);
  await pressAndPaint(app, 'Right');
  const moved = await state();
  assert.notEqual(moved.selected, 0);
  const slot = moved.selected;
  const id = moved.assignment[slot];

  await pressAndPaint(app, 'l');
  assert.deepEqual((await state()).locked, [id]);
  await app.screenshot('stage-locked');
  await dragOnScreen(app, await cellPoint(app, slot), await cellPoint(app, 0));
  assert.equal((await state()).assignment[slot], id);

  const before = (await state()).photos[id];
  await pressAndPaint(app, 'r');
  await app.session.wait(async () => (await state()).photos[id].rotation === 90, PATIENCE_MS);
  const turned = (await state()).photos[id];
  assert.deepEqual([turned.width, turned.height], [before.height, before.width]);

  await pressAndPaint(app, 'plus');
  assert.ok(Math.abs((await state()).photos[id].zoom - before.zoom * 1.12) < 1e-9);
  const over = await cellPoint(app, slot);
  await app.xdotool('mousemove', '--sync', over.x, over.y);
  await app.xdotool('click', 4); // the wheel turned up
  await painted(app);
  assert.ok(Math.abs((await state()).photos[id].zoom - before.zoom * 1.12 * 1.12) < 1e-9);
  await app.xdotool('click', '--repeat', '2', '--delay', '40', 1);
  const reset = (await state()).photos[id];
  assert.deepEqual([reset.manual, reset.zoom, reset.focusX], [false, 1, 0.5]);
  await app.screenshot('stage-rotated');
});

test('the cell menu makes a photo the centrepiece', async () => {
  const before = await state();
  const id = before.assignment[3];
  const point = await cellPoint(app, 3);
  await app.xdotool('mousemove', '--sync', point.x, point.y);
  await app.xdotool('click', 3);
  const menu = await app.session.findElement(By.css('.cell-menu'));
  assert.match(await menu.getText(), /Photo fit[\s\S]*Rotate 90° ↻[\s\S]*Remove photo/i);
  await painted(app);
  await app.screenshot('stage-cell-menu');
  await menu.findElement(By.xpath(".//button[. = 'Make centrepiece']")).click();
  let after;
  await app.session.wait(async () => {
    after = await state();
    return after.plan?.centerpiece !== null && after.assignment[after.plan.centerpieceSlot] === id;
  }, PATIENCE_MS);
  assert.deepEqual(after.centerpiece, { kind: 'photo', id });
  await painted(app);
  await app.screenshot('stage-centre-photo');
});

test('a text box in the centre, with its text typed in the panel', async () => {
  await app.session.findElement(By.xpath("//button[contains(., 'Box / text')]")).click();
  await app.session.findElement(By.xpath("//label[contains(., 'Add text')]/input")).click();
  const area = await app.session.findElement(By.css("textarea[aria-label='Centre box text']"));
  await area.clear();
  await area.sendKeys('Summer in the Alps 2026');
  await app.session
    .findElement(
      By.xpath("//select[@aria-label='Box style']|//label[contains(., 'Box style')]/select"),
    )
    .findElement(By.xpath("./option[. = 'Dark plaque']"))
    .click();
  let after;
  await app.session.wait(async () => {
    after = await state();
    return after.centerpiece?.kind === 'box' && after.plan?.centerpiece?.aspect === 1.6;
  }, PATIENCE_MS);
  assert.equal(after.centerpiece.text.content, 'Summer in the Alps 2026');
  assert.equal(after.centerpiece.text.color, '#ffffff');
  await painted(app);
  await app.screenshot('stage-text-box');
});

test("the preview shows the backend's rendering and closes with Escape", async () => {
  await app.session.findElement(By.xpath("//button[contains(., '⛶ Preview')]")).click();
  const image = await app.session.wait(async () => {
    const found = await app.session.findElements(By.css('.preview-overlay img'));
    return found.length > 0 && found[0];
  }, PATIENCE_MS);
  await app.session.wait(
    () => app.script('return arguments[0].naturalWidth > 0', image),
    PATIENCE_MS,
  );
  const size = await app.script(
    'return [arguments[0].naturalWidth, arguments[0].naturalHeight]',
    image,
  );
  assert.equal(size[0] / size[1], 1.5);
  await painted(app);
  await app.screenshot('stage-preview');
  await app.xdotool('key', 'Escape');
  await app.session.wait(
    async () => (await app.session.findElements(By.css('.preview-overlay'))).length === 0,
    PATIENCE_MS,
  );
});

test('a tray card dropped on a cell swaps its photo into that cell', async () => {
  await app.script('window.tavoluxEditor.doc.layout.lockedIds = []');
  const before = await state();
  const [target, source] = [0, 1];
  const id = before.assignment[source];
  const cardBox = await app.script(
    `const cards = [...document.querySelectorAll('.tray .card')];
     const index = window.tavoluxEditor.doc.photos.findIndex((p) => p.id === arguments[0]);
     const box = cards[index].getBoundingClientRect();
     return { x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
    id,
  );
  const window = await app.windowGeometry();
  const from = {
    x: Math.round(window.x + cardBox.x),
    y: Math.round(window.y + cardBox.y),
  };
  await dragOnScreen(app, from, await cellPoint(app, target), {
    steps: 16,
    release: false,
  });
  await painted(app);
  await app.screenshot('stage-tray-drag');
  await app.xdotool('mouseup', 1);
  await app.session.wait(async () => (await state()).assignment[target] === id, PATIENCE_MS);
  const after = await state();
  assert.equal(after.assignment[source], before.assignment[target]);
});
