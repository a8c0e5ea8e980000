// Cells shaped like their photos: chosen in the Layout panel, shown on the stage, kept in the
// project file and brought back when it is opened again.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { By, PATIENCE_MS, openApp } from '../lib/app.mjs';
import {
  answerQuestion,
  chooseFile,
  clickButton,
  facePhotos,
  importPhotos,
  pressKeys,
  screenshot,
  waitForState,
} from './project-support.mjs';
import { gradientPhotos } from './stage-support.mjs';

let app;

before(async () => (app = await openApp()));

after(() => app?.close());

/** Phone shapes: 4:3 either way up, 16:9 and square, each in colours of its own. */
const SHAPES = [
  [1200, 900],
  [900, 1200],
  [1600, 900],
  [1000, 1000],
];
const COLOURS = ['red', 'green', 'blue', 'orange', 'purple', 'teal', 'gold', 'navy', 'maroon'];

/** Clicks the Layout panel's button showing `text`. */
async function clickLayoutChoice(text) {
  const buttons = await app.session.findElements(By.css('.layout-panel button'));
  for (const button of buttons) {
    if ((await button.getText()).trim() === text) return button.click();
  }
  throw new Error(`no Layout panel button ${text}`);
}

/** The choice, the plan and how far each cell is from its photo's shape (cell / photo aspect). */
function layoutNow() {
  return app.script(`
    const { doc, documentCells } = window.tavoluxEditor;
    const cells = documentCells();
    const byId = new Map(doc.photos.map((p) => [p.id, p]));
    const off = doc.layout.assignment.map((id, slot) => {
      const photo = byId.get(id);
      const cell = cells[slot];
      if (!photo || !cell) return null;
      const ratio = cell.w / cell.h / (photo.width / photo.height);
      return Math.max(ratio, 1 / ratio);
    });
    return {
      cellShapes: doc.layout.cellShapes,
      plan: JSON.stringify(doc.layout.plan),
      placed: doc.layout.assignment.filter(Boolean).length,
      worstOff: Math.max(...off.filter((value) => value !== null)),
      unsaved: window.tavoluxEditor.ui.unsaved,
    };`);
}

async function waitForLayout(check) {
  let layout;
  await app.session.wait(async () => check((layout = await layoutNow())), PATIENCE_MS);
  return layout;
}

test('choose “Match photos”, save, reopen: the cells keep their photos’ shapes', async () => {
  const specs = Array.from({ length: 13 }, (_, i) => {
    const [width, height] = SHAPES[i % SHAPES.length];
    const from = COLOURS[i % COLOURS.length];
    return [`gradient-${i}.jpg`, width, height, from, 'white'];
  });
  const paths = [
    ...(await facePhotos(join(app.scratch, 'groups'))),
    ...(await gradientPhotos(join(app.scratch, 'generated'), specs)),
  ];
  await importPhotos(app, paths);
  const varied = await layoutNow();
  assert.equal(varied.cellShapes, 'varied');
  assert.ok(varied.worstOff > 1.15, `varied cells stray ${varied.worstOff}× from their photos`);

  await clickLayoutChoice('Match photos');
  const portrait = await waitForLayout(
    (layout) =>
      layout.cellShapes === 'photo' && layout.plan !== varied.plan && layout.placed === 16,
  );
  assert.ok(portrait.worstOff < 1.15, `cells stray ${portrait.worstOff}× from their photos`);

  // Turning the page arranges the photos anew instead of stretching their cells.
  await app.session.findElement(By.css('button[aria-label="Swap orientation"]')).click();
  const matched = await waitForLayout(
    (layout) => layout.plan !== portrait.plan && layout.placed === 16,
  );
  assert.ok(matched.worstOff < 1.15, `turned, cells stray ${matched.worstOff}× from their photos`);

  const file = join(app.scratch, 'shapes.tvq');
  await clickButton(app, 'Save');
  await chooseFile(app, 'Save project', file);
  await waitForState(app, (state) => !state.unsaved && state.recent.length > 0);
  const project = JSON.parse(gunzipSync(await readFile(file)).toString('utf8'));
  assert.equal(project.layout.cellShapes, 'photo');
  assert.equal(JSON.stringify(project.layout.plan), matched.plan);

  await clickLayoutChoice('Varied');
  await waitForLayout((layout) => layout.cellShapes === 'varied' && layout.unsaved);

  await pressKeys(app, 'ctrl+o');
  await answerQuestion(app, 'Return');
  await chooseFile(app, 'Open', file);
  const reopened = await waitForLayout(
    (layout) => layout.cellShapes === 'photo' && !layout.unsaved,
  );
  assert.equal(reopened.plan, matched.plan);
  await screenshot(app, 'cell-shapes-match-photos', { afterDialog: true });
});
