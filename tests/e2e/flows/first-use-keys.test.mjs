// A first use by keyboard and wheel: the keys come back to the stage after its menu, overlays keep
// the keyboard while open, the tray is one stop of the Tab key and scrolls with a plain wheel,
// and a new white box on a white page is outlined and leads on to its text.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { By, PATIENCE_MS } from '../lib/app.mjs';
import { cellPoint, openStage, painted, pressAndPaint } from './stage-support.mjs';

let app;

/** Sixteen small photos: more cards than the tray shows at once. */
const PHOTOS = Array.from({ length: 16 }, (_, i) => [
  `photo-${String(i).padStart(2, '0')}.jpg`,
  i % 2 ? 300 : 200,
  i % 2 ? 200 : 300,
  `hsl(${i * 22}, 70%, 50%)`,
  'gray30',
]);

before(async () => (app = await openStage(PHOTOS)));

after(() => app?.close());

/** Where the keyboard is: `canvas`, `body`, or the focused element's place and name. */
const focused = () =>
  app.script(`
    const element = document.activeElement;
    if (element === document.body) return 'body';
    if (element.matches('canvas.page')) return 'canvas';
    const place = element.closest('.help, .preview-overlay, .cell-menu, .tray, .toolbar, aside');
    const name =
      element.getAttribute('aria-label') ||
      element.labels?.[0]?.textContent.trim() ||
      element.textContent.trim();
    return (place ? place.className.split(' ')[0] : '?') + ': ' + name;`);

const selection = () =>
  app.script(`
    const { doc, ui } = window.tavoluxEditor;
    const id = doc.layout.assignment[ui.selectedSlot];
    const photo = doc.photos.find((p) => p.id === id);
    return { slot: ui.selectedSlot, id, rotation: photo?.rotation ?? 0, count: doc.photos.length };`);

test('after an item of the cell menu the keys act on the stage, which shows its focus', async () => {
  const point = await cellPoint(app, 0);
  await app.xdotool('mousemove', '--sync', point.x, point.y);
  await app.xdotool('click', 3);
  const menu = await app.session.findElement(By.css('.cell-menu'));
  assert.match(await focused(), /^cell-menu: /);
  await menu.findElement(By.xpath(".//button[. = 'Reset crop']")).click();
  await painted(app);
  assert.equal(await focused(), 'canvas');
  assert.equal(
    await app.script("return getComputedStyle(document.querySelector('canvas.page')).outlineStyle"),
    'solid',
  );
  const before = await selection();
  await pressAndPaint(app, 'r');
  await app.session.wait(
    async () => (await selection()).rotation === (before.rotation + 90) % 360,
    PATIENCE_MS,
    'R did not rotate the selected photo',
  );
  await pressAndPaint(app, 'Right');
  assert.notEqual((await selection()).slot, before.slot);
  await app.xdotool('mousemove', '--sync', 5, 5);
  await painted(app);
  await app.screenshot('first-use-stage-focus');
});

test('help keeps the keyboard while open and gives it back to the stage', async () => {
  const before = await selection();
  await pressAndPaint(app, 'F1');
  await app.session.findElement(By.css('.help'));
  const walk = [];
  for (let i = 0; i < 5; i++) {
    await pressAndPaint(app, 'Tab');
    walk.push(await focused());
  }
  await pressAndPaint(app, 'shift+Tab', 'shift+Tab', 'shift+Tab');
  walk.push(await focused());
  assert.ok(
    walk.every((place) => place.startsWith('help: ')),
    `Tab left the help: ${walk.join(', ')}`,
  );
  await pressAndPaint(app, 'Delete', 'r', 's');
  assert.deepEqual(await selection(), before);
  await pressAndPaint(app, 'Escape');
  assert.equal((await app.session.findElements(By.css('.help'))).length, 0);
  assert.equal(await focused(), 'canvas');
});

test('the preview keeps the keyboard while open and gives it back', async () => {
  await app.script("document.querySelector('canvas.page').focus()");
  await app.script(
    "[...document.querySelectorAll('.toolbar button')].find((b) => b.textContent.includes('Preview')).click()",
  );
  await app.session.findElement(By.css('.preview-overlay'));
  for (let i = 0; i < 4; i++) {
    await pressAndPaint(app, 'Tab');
    assert.match(await focused(), /^preview-overlay: /);
  }
  await pressAndPaint(app, 'Escape');
  assert.equal(await focused(), 'canvas');
});

/** The tray's strip: how far it is scrolled, and how far it can be. */
const strip = () =>
  app.script(`
    const strip = document.querySelector('.tray .strip');
    return { left: strip.scrollLeft, max: strip.scrollWidth - strip.clientWidth };`);

test('a plain wheel scrolls the tray sideways', async () => {
  assert.ok((await strip()).max > 200, 'the tray shows every card at once');
  // The window is taller than what is left of the screen below its place.
  await app.xdotool('windowmove', '--sync', await app.windowId(), 0, 0);
  const box = await app.script(`
    const r = document.querySelector('.tray .strip').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
  const window = await app.windowGeometry();
  await app.xdotool(
    'mousemove',
    '--sync',
    Math.round(window.x + box.x),
    Math.round(window.y + box.y),
  );
  await app.xdotool('click', '--repeat', '3', '5');
  await painted(app);
  const down = (await strip()).left;
  assert.ok(down > 0, 'the wheel turned down did not scroll the tray');
  await app.xdotool('click', '4');
  await painted(app);
  assert.ok((await strip()).left < down, 'the wheel turned up did not scroll back');
});

test('the tray is one stop of the Tab key, with the arrows inside it', async () => {
  const stops = await app.script(
    "return [...document.querySelectorAll('.tray [tabindex], .tray button')].filter((e) => e.tabIndex >= 0).length",
  );
  assert.equal(stops, 1);
  await app.script('document.querySelector(\'.tray button[tabindex="0"]\').focus()');
  const first = await focused();
  await pressAndPaint(app, 'Right');
  const second = await focused();
  assert.match(second, /^tray: Select photo-/);
  assert.notEqual(second, first);
  await pressAndPaint(app, 'End');
  assert.equal(await focused(), 'tray: Select photo-15.jpg');
  await pressAndPaint(app, 'Down');
  assert.equal(await focused(), 'tray: Toggle centrepiece for photo-15.jpg');
  await pressAndPaint(app, 'Up', 'Return');
  const picked = await app.script(`
    const { doc, ui } = window.tavoluxEditor;
    return doc.photos.find((p) => p.id === doc.layout.assignment[ui.selectedSlot])?.name;`);
  assert.equal(picked, 'photo-15.jpg');
});

test('starring the last photo scrolls the tray to the front, where it went', async () => {
  await app.script(
    "const s = document.querySelector('.tray .strip'); s.scrollLeft = s.scrollWidth;",
  );
  await painted(app);
  await app.script(
    `document.querySelector('.tray [data-photo-id="' + window.tavoluxEditor.doc.photos.at(-1).id + '"] [data-control="select"]').focus()`,
  );
  await pressAndPaint(app, 'Down', 'Return');
  await app.session.wait(async () => (await strip()).left === 0, PATIENCE_MS);
  const front = await app.script(`
    const { doc } = window.tavoluxEditor;
    return { name: doc.photos[0].name, centre: doc.centerpiece?.id === doc.photos[0].id };`);
  assert.deepEqual(front, { name: 'photo-15.jpg', centre: true });
  assert.equal(await focused(), 'tray: Toggle centrepiece for photo-15.jpg');
  await app.xdotool('mousemove', '--sync', 5, 5);
  await painted(app);
  await app.screenshot('first-use-tray-starred');
});

test('a new white box on a white page is outlined and leads on to its text', async () => {
  await app.session.findElement(By.xpath("//button[contains(., 'Box / text')]")).click();
  assert.equal(await focused(), 'sidebar: Add text');
  await pressAndPaint(app, 'space');
  await painted(app);
  assert.equal(await focused(), 'sidebar: Centre box text');
  await app.xdotool('type', '--delay', '30', 'Grandma at 90');
  // The typed words replace the placeholder, which the text field had selected.
  await app.session.wait(
    () =>
      app.script(
        `const { doc } = window.tavoluxEditor;
         return doc.layout.plan?.centerpiece?.aspect === 1.6 &&
           doc.centerpiece.text?.content === "Grandma at 90";`,
      ),
    PATIENCE_MS,
    "the box's text is not what was typed",
  );
  await painted(app);
  // A row just inside the box's top edge: white without the outline, dashed grey with it.
  const outlined = await app.script(`
    const { doc, documentCells, pagePixelSize } = window.tavoluxEditor;
    const canvas = document.querySelector('canvas.page');
    const scale = canvas.width / pagePixelSize().width;
    const box = documentCells()[doc.layout.plan.centerpieceSlot];
    const line = 0.003 * 1500;
    const row = canvas.getContext('2d').getImageData(
      Math.round((box.x + box.w / 4) * scale), Math.round((box.y + line / 2) * scale),
      Math.round((box.w / 2) * scale), 1).data;
    let grey = 0;
    for (let i = 0; i < row.length; i += 4) if (row[i] < 200) grey++;
    return grey / (row.length / 4);`);
  assert.ok(outlined > 0.2, `only ${outlined} of the box's top edge is outlined`);
  await app.screenshot('first-use-text-box');
});
