// A first use with files: the recent list opens a project only on a deliberate choice, and an
// export ends with a confirmation that names the file.
import assert from 'node:assert/strict';
import { stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { after, before, test } from 'node:test';
import { By, PATIENCE_MS, openApp } from '../lib/app.mjs';
import {
  chooseFile,
  clickButton,
  editorState,
  pressKeys,
  screenshot,
  waitForState,
} from './project-support.mjs';

let app;
let trip;
let party;

/**
 * A project without photos, told apart by its spacing: with nothing to arrange it opens saved,
 * so opening another asks no question.
 */
function projectJson(spacingMm) {
  return JSON.stringify({ version: 2, photos: [], style: { spacingMm } });
}

before(async () => {
  app = await openApp({
    prepare: async (scratch) => {
      trip = join(scratch, 'trip.tvq');
      party = join(scratch, 'party.tvq');
      await writeFile(trip, gzipSync(projectJson(7)));
      await writeFile(party, gzipSync(projectJson(4)));
      return { args: [trip] };
    },
  });
  await waitForState(app, (s) => s.brandTitle === trip && !s.unsaved);
  await app.script(
    'window.tavoluxEditor.project.recent = arguments[0]',
    [trip, party].map((path) => ({
      path,
      name: path.slice(path.lastIndexOf('/') + 1),
    })),
  );
});

after(() => app?.close());

test('arrow keys on the recent list open nothing; Enter on an entry opens it', async () => {
  await app.script('document.querySelector(\'button[aria-label="Open recent project"]\').focus()');
  await pressKeys(app, 'Down', 'End', 'Up');
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.equal((await editorState(app)).brandTitle, trip);

  await pressKeys(app, 'Return');
  await app.session.wait(
    () => app.script("return document.activeElement.getAttribute('role') === 'menuitem'"),
    PATIENCE_MS,
  );
  await pressKeys(app, 'Down');
  assert.equal(await app.script('return document.activeElement.textContent.trim()'), 'party.tvq');
  await pressKeys(app, 'Return');
  const opened = await waitForState(app, (s) => s.brandTitle === party);
  assert.equal(opened.style.spacingMm, 4);
  assert.deepEqual(opened.recent, ['Recent…', 'party.tvq', 'trip.tvq']);
  assert.deepEqual(opened.banner, []);
});

test('an export is confirmed by the file’s name', async () => {
  await app.session.findElement(By.xpath("//button[contains(., 'Box / text')]")).click();
  await app.session.wait(
    () => app.script('return window.tavoluxEditor.doc.layout.plan !== null'),
    PATIENCE_MS,
  );
  const file = join(app.scratch, 'mosaic-for-grandma.png');
  await clickButton(app, 'Export…');
  await chooseFile(app, 'Export page', file);
  const notice = await app.session.wait(async () => {
    const found = await app.session.findElements(By.css('.banner[role="status"]'));
    return found.length > 0 && found[0];
  }, PATIENCE_MS);
  assert.match(await notice.getText(), /^Saved mosaic-for-grandma\.png\s*Show in folder$/);
  assert.ok((await stat(file)).size > 0);
  assert.deepEqual((await editorState(app)).banner, []);
  await screenshot(app, 'first-use-export-saved');
});

test('typing a page width beside the centre box raises no error on the way', async () => {
  const width = await app.session.findElement(By.xpath("//label[span[. = 'Width']]/input"));
  await width.click();
  await pressKeys(app, 'ctrl+a', '2');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  // A page 2 mm wide leaves the 5 mm margins no room: the box is simply not drawn.
  assert.deepEqual((await editorState(app)).banner, []);
  await pressKeys(app, '9', '7');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.equal(await app.script('return window.tavoluxEditor.doc.page.width'), 297);
  assert.deepEqual((await editorState(app)).banner, []);
});
