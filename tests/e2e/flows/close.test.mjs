// Closing the window: the page decides, and a page that stops answering cannot keep it open.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterEach, test } from 'node:test';
import { openApp, ROOT, PATIENCE_MS } from '../lib/app.mjs';
import { isRunning, waitForExit } from '../lib/processes.mjs';
import { waitForStartup } from './project-support.mjs';

let app;
afterEach(() => app?.close());

test('a close request goes through the page, which clears the recovery file and closes', async () => {
  app = await openApp();
  const pid = app.pid;
  await waitForStartup(app);
  await app.invoke('write_autosave', { contents: '{}' });
  const recovery = app.recoveryFile();
  assert.ok(existsSync(recovery));
  await app.requestClose();
  assert.ok(await waitForExit(pid), 'the program is still running');
  assert.equal(existsSync(recovery), false);
});

test('a page that never answers cannot keep the window open', async () => {
  app = await openApp();
  const pid = app.pid;
  // The page's script thread gets stuck for longer than the flow waits for anything, so the close
  // guard it registered can never answer.
  await app.script(
    `const stuckMs = arguments[0];
     setTimeout(() => { for (const end = Date.now() + stuckMs; Date.now() < end; ); }, 50);`,
    PATIENCE_MS,
  );
  await sleep(300);
  const asked = Date.now();
  await app.requestClose();
  await sleep(1000);
  assert.ok(isRunning(pid), 'the first request must wait for the page');
  await sleep(Math.max(0, asked + 3200 - Date.now()));
  // Asking again closes; on a loaded machine the window may have seen the first request late, so
  // it may take another request or two.
  let closed = false;
  for (let attempt = 0; attempt < 4 && !closed; attempt += 1) {
    await app.requestClose();
    closed = await waitForExit(pid, 2000);
  }
  assert.ok(closed, 'asking again did not close the window');
});

test('closing while photos are loading ends the program without waiting for them', async () => {
  app = await openApp();
  const pid = app.pid;
  const photo = join(ROOT, 'tests', 'fixtures', 'faces', 'sample1.jpg');
  await app.script(
    `
    window.__e2eProgress = 0;
    window.tavolux.listen('import-progress', () => (window.__e2eProgress += 1));
    window.tavolux.invoke('load_images', { paths: arguments[0] });`,
    Array(200).fill(photo),
  );
  await app.session.wait(
    async () => (await app.script('return window.__e2eProgress')) > 0,
    PATIENCE_MS,
  );
  await app.requestClose();
  assert.ok(await waitForExit(pid), 'the program waited for the import');
});
