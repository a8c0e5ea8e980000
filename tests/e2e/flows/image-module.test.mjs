// The image commands and their module: a copy of the program set down in an install layout without
// the module answers each image command with an error that names the file it looked for and the
// loader's words, and goes on working; once the module is put in its place, the next call loads
// it, and the photo comes in.
import assert from 'node:assert/strict';
import { chmod, copyFile, mkdir, readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { BUILD_DIR, openApp, ROOT } from '../lib/app.mjs';

const photo = join(ROOT, 'tests', 'fixtures', 'faces', 'sample1.jpg');

// Where an installed program looks for its module: the build's own install folders.
async function installFolders() {
  const cache = await readFile(join(BUILD_DIR, 'CMakeCache.txt'), 'utf8');
  const folder = (name) => cache.match(new RegExp(`^${name}:PATH=(.*)$`, 'm'))[1];
  return { bin: folder('CMAKE_INSTALL_BINDIR'), lib: folder('CMAKE_INSTALL_LIBDIR') };
}

let app;
let moduleFile;
before(async () => {
  const folders = await installFolders();
  app = await openApp({
    prepare: async (scratch) => {
      const program = join(scratch, folders.bin, 'tavolux-automation');
      moduleFile = join(scratch, folders.lib, 'tavolux', 'tavolux-imaging.so');
      await mkdir(dirname(program), { recursive: true });
      await copyFile(join(BUILD_DIR, 'tavolux-automation'), program);
      await chmod(program, 0o755);
      return { program };
    },
  });
});
after(() => app?.close());

test('without its module an image command names the file and the reason at every call', async () => {
  const reason = `load image module ${moduleFile}: cannot open shared object file: No such file or directory`;
  for (let call = 0; call < 2; call++) {
    const outcome = await app.invokeOutcome('load_images', { paths: [photo] });
    assert.equal(outcome.ok, false);
    assert.equal(outcome.rejection, `import failed: ${reason}`);
  }
  const preview = await app.invokeOutcome('preview_collage', {
    spec: { width: 40, height: 30, background: '#fff', dpi: 96, cells: [] },
  });
  assert.equal(preview.rejection, `preview task: ${reason}`);
  // The window's own commands go on.
  assert.deepEqual(await app.invoke('expand_image_paths', { paths: [photo] }), [photo]);
});

test('the module put in its place is loaded at the next call', async () => {
  await mkdir(dirname(moduleFile), { recursive: true });
  await copyFile(join(BUILD_DIR, 'lib', 'tavolux', 'tavolux-imaging.so'), moduleFile);
  const imported = await app.invoke('load_images', { paths: [photo] });
  assert.deepEqual(
    imported.loaded.map((p) => [p.path, p.width, p.height]),
    [[photo, 1920, 1280]],
  );
});
