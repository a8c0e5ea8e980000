// The real program under a user's language: GTK sets the process locale from the environment at
// start-up, and no result may change with it (decimal commas, Turkish letter case). Driven through
// commands, so it does not depend on the page's screens.
import assert from 'node:assert/strict';
import { copyFile, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { openApp, ROOT } from '../lib/app.mjs';
import { makeScratch, removeScratch } from '../lib/scratch.mjs';

const FACES_PHOTO = join(ROOT, 'tests', 'fixtures', 'faces', 'sample1.jpg');

let scratch;
before(async () => (scratch = await makeScratch('locale')));
after(() => removeScratch(scratch));

/** What the commands give for the same files in one locale. */
async function resultsIn(locale) {
  const folder = join(scratch, locale);
  await mkdir(join(folder, 'moved'), { recursive: true });
  const photo = join(folder, 'moved', 'IMG_0001.JPG');
  await copyFile(FACES_PHOTO, photo);
  // Upper-case extensions with an "I" (lower-cased to a dotless "ı" under Turkish rules).
  for (const name of ['PHOTO.TIF', 'ANIM.GIF', 'PHONE.AVIF', 'NOTES.TXT'])
    await writeFile(join(folder, name), 'listed by name only');

  const app = await openApp({ env: { LC_ALL: locale, LANG: locale } });
  try {
    const listed = await app.invoke('expand_image_paths', { paths: [folder] });
    const loaded = await app.invoke('load_images', { paths: [photo] });
    const relinked = await app.invoke('find_named_files', {
      folder,
      names: ['img_0001.jpg', 'IMG_0001.JPG'],
    });
    const pdf = join(folder, 'page.pdf');
    await app.invoke('export_collage', {
      spec: {
        width: 2480,
        height: 3508,
        background: '#ffffff',
        dpi: 300,
        cells: [{ path: photo, sx: 0, sy: 0, sw: 400, sh: 300, dx: 0, dy: 0, dw: 2480, dh: 1860 }],
      },
      path: pdf,
      format: 'pdf',
      quality: 90,
    });
    const pdfText = (await readFile(pdf)).toString('latin1');
    return {
      listed: listed.map((path) => path.slice(folder.length)),
      errors: loaded.errors,
      faces: loaded.loaded[0]?.faces,
      relinked: Object.fromEntries(
        Object.entries(relinked).map(([key, path]) => [key, path.slice(folder.length)]),
      ),
      mediaBox: pdfText.match(/\/MediaBox \[[^\]]*\]/)?.[0],
      placement: pdfText.match(/q \S+ 0 0 \S+ 0 0 cm/)?.[0],
    };
  } finally {
    await app.close();
  }
}

test('results are the same under German and Turkish as under C.UTF-8', async () => {
  const reference = await resultsIn('C.UTF-8');
  assert.deepEqual(reference.listed, [
    '/ANIM.GIF',
    '/PHONE.AVIF',
    '/PHOTO.TIF',
    '/moved/IMG_0001.JPG',
  ]);
  assert.deepEqual(reference.errors, []);
  assert.ok(reference.faces.length > 0, 'the sample photo has faces');
  assert.ok(
    reference.faces.every((f) => f.x > 0 && f.x < 1 && f.w > 0 && f.w < 1),
    JSON.stringify(reference.faces),
  );
  assert.deepEqual(reference.relinked, { 'img_0001.jpg': '/moved/IMG_0001.JPG' });
  assert.equal(reference.mediaBox, '/MediaBox [0 0 595.20 841.92]');
  for (const locale of ['de_DE.UTF-8', 'tr_TR.UTF-8'])
    assert.deepEqual(await resultsIn(locale), reference, locale);
});
