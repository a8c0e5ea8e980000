// The window-wide keys: undo and redo (not while typing in a field) and the help on F1.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, test } from 'node:test';
import { By, openApp, PATIENCE_MS } from '../lib/app.mjs';
import { clickButton, pressKeys, screenshot } from './project-support.mjs';

let app;

before(async () => (app = await openApp()));
after(() => app?.close());

const spacing = () => app.script('return window.tavoluxEditor.doc.style.spacingMm');
const setSpacing = (mm) => app.script(`window.tavoluxEditor.doc.style.spacingMm = ${mm}`);
/** Waits for the document's spacing to become `mm`. */
const spacingBecomes = (mm) =>
  app.session.wait(async () => (await spacing()) === mm, PATIENCE_MS, `spacing never became ${mm}`);
const helpShown = async () =>
  (await app.session.findElements(By.css('[role="dialog"]'))).length > 0;

test('Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, each quiet spell one step', async () => {
  for (const mm of [4, 4.5, 5]) await setSpacing(mm);
  await sleep(700);
  await setSpacing(9);
  await sleep(700);

  await pressKeys(app, 'ctrl+z');
  await spacingBecomes(5);
  await pressKeys(app, 'ctrl+z');
  await spacingBecomes(3);
  await pressKeys(app, 'ctrl+shift+z');
  await spacingBecomes(5);
  await pressKeys(app, 'ctrl+y');
  await spacingBecomes(9);
  await screenshot(app, 'project-keys-redone');
});

test('Ctrl+Z in a text field is left to the field', async () => {
  const field = await app.session.findElement(By.css('input[type="number"]'));
  await field.click();
  await pressKeys(app, 'ctrl+z');
  await sleep(500);
  assert.equal(await spacing(), 9);
  await app.script('document.activeElement.blur()');
});

test('F1 opens the help, Escape closes it', async () => {
  await pressKeys(app, 'F1');
  await app.session.wait(helpShown, PATIENCE_MS);
  const text = await app.session.findElement(By.css('[role="dialog"]')).getText();
  assert.match(text, /^Tavolux help/);
  assert.match(text, /Ctrl\+S saves, Ctrl\+Shift\+S saves as, Ctrl\+O opens/);
  await screenshot(app, 'project-help');
  await pressKeys(app, 'Escape');
  await app.session.wait(async () => !(await helpShown()), PATIENCE_MS);
});

test('Escape closes the preview first, then the help behind it', async () => {
  await app.session.findElement(By.xpath("//button[contains(., 'Box / text')]")).click();
  const previewShown = async () =>
    (await app.session.findElements(By.css('.preview-overlay'))).length > 0;
  await clickButton(app, '⛶ Preview');
  await app.session.wait(previewShown, PATIENCE_MS);
  await pressKeys(app, 'F1');
  await app.session.wait(helpShown, PATIENCE_MS);
  await screenshot(app, 'project-preview-over-help');

  await pressKeys(app, 'Escape');
  await app.session.wait(async () => !(await previewShown()), PATIENCE_MS);
  assert.ok(await helpShown(), 'the first Escape also closed the help');
  await pressKeys(app, 'Escape');
  await app.session.wait(async () => !(await helpShown()), PATIENCE_MS);
});
