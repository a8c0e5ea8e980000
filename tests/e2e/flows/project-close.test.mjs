// Closing the window with unsaved work asks first; Cancel keeps everything.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, test } from 'node:test';
import { openApp, PATIENCE_MS } from '../lib/app.mjs';
import { isRunning, waitForExit } from '../lib/processes.mjs';
import { answerQuestion, editorState, facePhotos, importPhotos } from './project-support.mjs';

let app;

before(async () => (app = await openApp()));

after(() => app?.close());

test('closing with unsaved changes: Cancel keeps everything, OK closes and deletes the recovery file', async () => {
  const imported = await importPhotos(app, await facePhotos(join(app.scratch, 'photos')));
  const recovery = app.recoveryFile();
  await app.session.wait(() => existsSync(recovery), PATIENCE_MS, 'no recovery file was written');
  const pid = app.pid;

  await app.requestClose();
  await answerQuestion(app, false);
  await sleep(500);
  assert.ok(isRunning(pid), 'Cancel closed the window');
  const kept = await editorState(app);
  assert.deepEqual(kept.photos, imported.photos);
  assert.equal(kept.unsaved, true);
  assert.ok(existsSync(recovery), 'Cancel deleted the recovery file');

  await app.requestClose();
  await answerQuestion(app, true);
  assert.ok(await waitForExit(pid), 'OK did not close the window');
  assert.equal(existsSync(recovery), false);
});
