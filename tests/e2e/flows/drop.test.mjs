// Files dragged from another program onto the window reach the page with their real paths.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, beforeEach, test } from 'node:test';
import { helper, openApp, PATIENCE_MS } from '../lib/app.mjs';
import { startProcess } from '../lib/processes.mjs';

let app;
let source;
let paths;
// The drag source sits right of the centred window (the screen is 2200 px wide).
const SOURCE = { x: 1950, y: 200, centreX: 2030, centreY: 280 };

before(async () => {
  app = await openApp();
  paths = [
    join(app.scratch, 'été photo.jpg'),
    join(app.scratch, 'b.png'),
    join(app.scratch, 'a folder'),
  ];
  await writeFile(paths[0], '');
  await writeFile(paths[1], '');
  await mkdir(paths[2]);
  source = await startProcess(helper('e2e-drag-source'), [SOURCE.x, SOURCE.y, ...paths], {
    env: app.env,
    ready: 'ready',
  });
});
after(async () => {
  await source?.stop();
  await app?.close();
});
beforeEach(() =>
  app.script(`
    window.__e2eDrag = [];
    window.__e2eStop?.();
    window.__e2eStop = window.tavolux.onDragDropEvent((e) => window.__e2eDrag.push(e));`),
);

/** Presses on the drag source, moves along `points` (screen pixels) and releases. */
async function drag(points) {
  await app.xdotool('mousemove', '--sync', SOURCE.centreX, SOURCE.centreY);
  await app.xdotool('mousedown', 1);
  for (const [x, y] of points) {
    await app.xdotool('mousemove', '--sync', x, y);
    await sleep(120);
  }
  await app.xdotool('mouseup', 1);
}

const dragEvents = () => app.script('return window.__e2eDrag');

test('a drop delivers the dropped paths, and the page stays where it is', async () => {
  const window = await app.windowGeometry();
  const inside = [window.x + 700, window.y + 400];
  await drag([
    [SOURCE.centreX - 20, SOURCE.centreY],
    [SOURCE.centreX - 60, SOURCE.centreY + 10],
    [window.x + 900, window.y + 380],
    [inside[0] + 10, inside[1]],
    inside,
  ]);
  // The two empty files reach the import and come back as load errors, each naming its path.
  const bannerText = () =>
    app.script(`return document.querySelector('.banner')?.textContent ?? ''`);
  await app.session.wait(async () => (await bannerText()).includes(paths[1]), PATIENCE_MS);
  const shown = await bannerText();
  assert.ok(shown.includes(paths[0]) && shown.includes(paths[1]), shown);
  // GTK's leave notice just before the drop must not reach the page.
  await sleep(400);
  const events = await dragEvents();
  const types = events.map((e) => e.type);
  assert.equal(types[0], 'enter', types.join(' '));
  assert.equal(types.at(-1), 'drop', types.join(' '));
  assert.ok(!types.includes('leave'), types.join(' '));
  assert.deepEqual(events[0].paths, paths);
  assert.deepEqual(events.at(-1).paths, paths);
  assert.equal(await app.script('return location.href'), 'tavolux://localhost/index.html');
  await app.screenshot('drop');
});

test('a drag that passes over the window and goes away ends with a leave', async () => {
  const window = await app.windowGeometry();
  await drag([
    [SOURCE.centreX - 60, SOURCE.centreY],
    [window.x + 1000, window.y + 300],
    [window.x + 980, window.y + 320],
    [SOURCE.centreX, SOURCE.centreY],
  ]);
  await app.session.wait(
    async () => (await dragEvents()).some((e) => e.type === 'leave'),
    PATIENCE_MS,
  );
  const types = (await dragEvents()).map((e) => e.type);
  assert.equal(types[0], 'enter', types.join(' '));
  assert.equal(types.at(-1), 'leave', types.join(' '));
  assert.ok(!types.includes('drop'), types.join(' '));
});
