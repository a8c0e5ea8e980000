// Commands through the real channel: the page's bridge, the web view's message handler, the
// command layer, and back; bytes over the program's URL scheme; events from worker threads.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { gunzipSync } from 'node:zlib';
import { openApp, PATIENCE_MS, ROOT } from '../lib/app.mjs';

let app;
before(async () => (app = await openApp()));
after(() => app?.close());

describe('rejected calls', () => {
  const cases = [
    ['an unknown command', 'no_such_command', {}, ['no_such_command', 'not found']],
    ['a name differing only in letter case', 'Load_images', { paths: [] }, ['not found']],
    [
      'a string where a list is expected',
      'expand_image_paths',
      { paths: '/tmp' },
      ['expand_image_paths', 'paths'],
    ],
    ['a missing argument', 'save_text', { path: '/tmp/x' }, ['save_text', 'contents']],
    [
      'a quality out of range',
      'export_collage',
      {
        spec: { width: 4, height: 4, background: '#fff', dpi: 72, cells: [] },
        path: '/tmp/never-written.png',
        format: 'png',
        quality: 300,
      },
      ['export_collage', 'quality'],
    ],
  ];
  for (const [what, command, args, mentions] of cases) {
    test(`${what} is rejected with a plain message`, async () => {
      const outcome = await app.invokeOutcome(command, args);
      assert.equal(outcome.ok, false);
      assert.equal(outcome.rejectionType, 'string', JSON.stringify(outcome));
      for (const word of mentions)
        assert.match(outcome.rejection, new RegExp(word), outcome.rejection);
    });
  }
});

test('expand_image_paths walks a folder in name order', async () => {
  const folder = join(app.scratch, 'walk');
  await mkdir(join(folder, 'sub'), { recursive: true });
  for (const name of ['.hidden.webp', 'A.jpg', 'b.png', 'readme.md', 'sub/c.gif', 'x.PNG']) {
    await writeFile(join(folder, name), '');
  }
  const paths = await app.invoke('expand_image_paths', { paths: [folder, '/nowhere/photo.JPG'] });
  const expected = ['.hidden.webp', 'A.jpg', 'b.png', 'sub/c.gif', 'x.PNG'].map((n) =>
    join(folder, n),
  );
  assert.deepEqual(paths, [...expected, '/nowhere/photo.JPG']);
});

test('save_text stores the text gzip-compressed and read_text gives it back exactly', async () => {
  const file = join(app.scratch, 'project, é.tvq');
  const text = 'line one\nzwei · drei “quoted” 😀\n';
  assert.equal(await app.invoke('save_text', { path: file, contents: text }), null);
  assert.equal(gunzipSync(await readFile(file)).toString('utf8'), text);
  assert.equal(await app.invoke('read_text', { path: file }), text);
});

test('the recovery file lives in the per-user data folder and can be cleared', async () => {
  const recovery = app.recoveryFile();
  assert.equal(await app.invoke('read_autosave'), null);
  assert.equal(await app.invoke('write_autosave', { contents: '{"version":2}' }), null);
  assert.equal(await readFile(recovery, 'utf8'), '{"version":2}');
  assert.equal(await app.invoke('read_autosave'), '{"version":2}');
  assert.equal(await app.invoke('clear_autosave'), null);
  assert.equal(existsSync(recovery), false);
  assert.equal(await app.invoke('read_autosave'), null);
});

describe('preview over the URL scheme', () => {
  const spec = { width: 40, height: 30, background: '#ff0000', dpi: 300, cells: [] };

  test('answers with the exact bytes of a PNG of the page size', async () => {
    const bytes = Buffer.from(await app.invoke('preview_collage', { spec }));
    assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.deepEqual([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], [40, 30]);
  });

  test('a spec that fails validation is rejected with the plain message', async () => {
    const outcome = await app.invokeOutcome('preview_collage', { spec: { ...spec, width: 0 } });
    assert.deepEqual(outcome, {
      ok: false,
      rejection: 'output size must be greater than zero',
      rejectionType: 'string',
    });
  });
});

test('load_images replies from the background with progress events on the way', async () => {
  const photo = join(ROOT, 'tests', 'fixtures', 'faces', 'sample1.jpg');
  const notAnImage = join(app.scratch, 'notes.jpg');
  await writeFile(notAnImage, 'plain text');
  await app.script(`
    window.__e2eProgress = [];
    window.tavolux.listen('import-progress', (p) => window.__e2eProgress.push(p));`);
  // Keys are read in the page: the WebDriver transport does not keep their order.
  const outcome = await app.session.executeAsyncScript(
    `const [paths, done] = arguments;
     window.tavolux.invoke('load_images', { paths }).then(
       (result) => done({ ...result, keys: Object.keys(result.loaded[0] ?? {}) }),
       (rejection) => done({ rejection }));`,
    [photo, notAnImage],
  );
  assert.equal(outcome.rejection, undefined);
  assert.deepEqual(
    outcome.loaded.map((p) => p.path),
    [photo],
  );
  assert.deepEqual(outcome.keys, ['path', 'name', 'width', 'height', 'thumb', 'faces']);
  assert.equal(outcome.errors.length, 1);
  assert.match(outcome.errors[0], /notes\.jpg/);
  // Events are handed to the page on the main loop; the reply may overtake the last of them.
  await app.session.wait(
    async () => (await app.script('return window.__e2eProgress.length')) === 2,
    PATIENCE_MS,
  );
  const progress = await app.script('return window.__e2eProgress');
  assert.deepEqual(progress.map((p) => p.current).sort(), [1, 2]);
  assert.ok(progress.every((p) => p.total === 2));
  assert.deepEqual(progress.map((p) => p.name).sort(), ['notes.jpg', 'sample1.jpg']);
});
