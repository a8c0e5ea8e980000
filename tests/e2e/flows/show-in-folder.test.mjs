// An exported file is shown in the desktop's file manager; without one, its folder opens with
// the desktop's default handler for folders.
import assert from 'node:assert/strict';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { helper, openApp, PATIENCE_MS } from '../lib/app.mjs';
import { startSessionBus } from '../lib/bus.mjs';
import { startProcess } from '../lib/processes.mjs';
import { makeScratch, removeScratch } from '../lib/scratch.mjs';

let scratch;
let exported;
before(async () => {
  scratch = await makeScratch('show');
  exported = join(scratch, 'out put', 'collage é.png');
  await mkdir(join(scratch, 'out put'));
  await writeFile(exported, 'png');
});
after(() => removeScratch(scratch));

const showInFolder = (app, path) =>
  app.session.executeAsyncScript(
    `const [path, done] = arguments;
     window.tavolux.showInFolder(path).then(() => done('shown'), (error) => done(String(error)));`,
    path,
  );

describe('with a file manager on the session bus', () => {
  let bus;
  let fileManager;
  let app;
  before(async () => {
    bus = await startSessionBus();
    fileManager = await startProcess(helper('e2e-fake-file-manager'), [], {
      env: { ...process.env, ...bus.env },
      ready: 'ready',
    });
    app = await openApp({ env: bus.env });
  });
  after(async () => {
    await app?.close();
    await fileManager?.stop();
    await bus?.stop();
  });

  test('the file manager is asked to show the file itself', async () => {
    assert.equal(await showInFolder(app, exported), 'shown');
    const line = `show ${pathToFileURL(exported).href} `;
    const asked = () => fileManager.output.stdout.split('\n').includes(line);
    await app.session.wait(
      asked,
      PATIENCE_MS,
      `the file manager printed: ${fileManager.output.stdout}`,
    );
  });
});

describe('without a file manager', () => {
  let app;
  let opened;
  before(async () => {
    // A default handler for folders that notes what it was asked to open.
    const home = join(scratch, 'home');
    opened = join(scratch, 'opened.txt');
    const recorder = join(scratch, 'record-folder');
    await writeFile(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    await chmod(recorder, 0o755);
    await mkdir(join(home, 'data', 'applications'), { recursive: true });
    await mkdir(join(home, 'config'), { recursive: true });
    await writeFile(
      join(home, 'data', 'applications', 'folder-recorder.desktop'),
      `[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=${recorder} %u\nMimeType=inode/directory;\n`,
    );
    await writeFile(
      join(home, 'config', 'mimeapps.list'),
      '[Default Applications]\ninode/directory=folder-recorder.desktop\n',
    );
    app = await openApp({
      env: {
        XDG_DATA_HOME: join(home, 'data'),
        XDG_CONFIG_HOME: join(home, 'config'),
      },
    });
  });
  after(() => app?.close());

  test("the file's folder opens with the default handler", async () => {
    assert.equal(await showInFolder(app, exported), 'shown');
    // The desktop hands a local folder to its handler as a path or as a file URI.
    const folder = join(scratch, 'out put');
    const forms = [folder, pathToFileURL(folder).href];
    const recorded = async () => (await readFile(opened, 'utf8').catch(() => '')).split('\n');
    const openedFolder = async () => (await recorded()).some((line) => forms.includes(line));
    await app.session.wait(openedFolder, PATIENCE_MS);
  });
});
