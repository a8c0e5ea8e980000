// The desktop's title of the window (task bar, window switcher) marks unsaved work as the
// page's brand does.
import assert from 'node:assert/strict';
import { execFile as execFileCallback } from 'node:child_process';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { PATIENCE_MS, WINDOW_TITLE, openApp } from '../lib/app.mjs';
import { chooseFile, pressKeys, waitForState } from './project-support.mjs';

const execFile = promisify(execFileCallback);

let app;

before(async () => (app = await openApp()));

after(() => app?.close());

/** The title the desktop shows for window `id` (its _NET_WM_NAME). */
async function desktopTitle(id) {
  // A UTF-8 locale, so that xprop prints the mark rather than its bytes' escapes.
  const { stdout } = await execFile('xprop', ['-id', id, '_NET_WM_NAME'], {
    env: { ...app.env, LC_ALL: 'C.UTF-8' },
  });
  return JSON.parse(stdout.slice(stdout.indexOf('=') + 1).trim());
}

/** Waits until window `id` shows `title`; returns the title last seen. */
async function waitForTitle(id, title, timeoutMs = PATIENCE_MS) {
  let seen;
  for (const end = Date.now() + timeoutMs; Date.now() < end; await sleep(100)) {
    if ((seen = await desktopTitle(id)) === title) break;
  }
  return seen;
}

test('the window title gains the unsaved mark with a change and loses it on saving', async () => {
  const id = await app.windowId();
  assert.equal(await desktopTitle(id), WINDOW_TITLE);

  await app.script('window.tavoluxEditor.doc.style.spacingMm = 12');
  await waitForState(app, (state) => state.unsaved);
  assert.equal(await waitForTitle(id, `${WINDOW_TITLE} •`), `${WINDOW_TITLE} •`);

  await pressKeys(app, 'ctrl+s');
  await chooseFile(app, 'Save project', join(app.scratch, 'spaced.tvq'));
  await waitForState(app, (state) => !state.unsaved);
  assert.equal(await waitForTitle(id, WINDOW_TITLE), WINDOW_TITLE);
});
