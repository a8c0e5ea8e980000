// What the stage and export flows share: photos whose colours tell them apart, a window with
// them arranged, reading pictures as raw pixels, and comparing the picture inside each cell.
import { execFile as execFileCallback } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { PATIENCE_MS, openApp } from '../lib/app.mjs';

const execFile = promisify(execFileCallback);

/** Top-to-bottom two-colour gradients, each of its own size; returns their paths. */
export async function gradientPhotos(folder, specs) {
  await mkdir(folder, { recursive: true });
  return Promise.all(
    specs.map(async ([name, width, height, from, to]) => {
      const path = join(folder, name);
      await execFile('convert', ['-size', `${width}x${height}`, `gradient:${from}-${to}`, path]);
      return path;
    }),
  );
}

/** Six photos of three shapes, every one in colours of its own. */
export const SIX_PHOTOS = [
  ['red.jpg', 900, 600, 'red', 'yellow'],
  ['green.jpg', 600, 900, 'green', 'white'],
  ['blue.jpg', 800, 800, 'blue', 'cyan'],
  ['purple.jpg', 900, 600, 'purple', 'black'],
  ['orange.jpg', 600, 900, 'orange', 'navy'],
  ['grey.jpg', 800, 800, 'gray20', 'gray90'],
];

/** An image file or encoded bytes as `width` × `height` raw RGB, stretched to that size. */
export async function rgbPixels(source, width, height) {
  const input = typeof source === 'string' ? source : '-';
  const child = execFile(
    'convert',
    [input, '-resize', `${width}x${height}!`, '-depth', '8', 'rgb:-'],
    { encoding: 'buffer', maxBuffer: 1 << 28 },
  );
  if (typeof source !== 'string') child.child.stdin.end(source);
  const { stdout } = await child;
  return { width, height, data: stdout };
}

/** Mean colour of a rectangle of the picture. */
export function meanColour(picture, rect) {
  const sum = [0, 0, 0];
  let count = 0;
  const x0 = Math.max(0, Math.round(rect.x));
  const y0 = Math.max(0, Math.round(rect.y));
  const x1 = Math.min(picture.width, Math.round(rect.x + rect.w));
  const y1 = Math.min(picture.height, Math.round(rect.y + rect.h));
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const at = (y * picture.width + x) * 3;
      for (let c = 0; c < 3; c++) sum[c] += picture.data[at + c];
      count++;
    }
  }
  return sum.map((s) => s / Math.max(1, count));
}

/**
 * The stage as drawn: its canvas as raw RGB at the canvas's own size (`stage`), that size
 * (`backing`), the cells and the page's size in page pixels.
 */
export async function stagePixels(app) {
  const { canvasUrl, cells, page, backing } = await app.script(`
    const canvas = document.querySelector('canvas.page');
    const { documentCells, pagePixelSize } = window.tavoluxEditor;
    return {
      canvasUrl: canvas.toDataURL('image/png'),
      cells: documentCells(),
      page: pagePixelSize(),
      backing: [canvas.width, canvas.height],
    };`);
  const stage = await rgbPixels(
    Buffer.from(canvasUrl.slice(canvasUrl.indexOf(',') + 1), 'base64'),
    backing[0],
    backing[1],
  );
  return { stage, cells, page, backing };
}

/**
 * The mean colours of the upper and lower half of a cell's middle (80 % of it, away from the
 * edges and the lines drawn round cells), `scale` picture pixels per page pixel.
 */
export function cellColours(picture, cell, scale) {
  const inset = {
    x: cell.x + cell.w * 0.1,
    y: cell.y + cell.h * 0.1,
    w: cell.w * 0.8,
    h: cell.h * 0.4,
  };
  const scaled = (r) => ({
    x: r.x * scale,
    y: r.y * scale,
    w: r.w * scale,
    h: r.h * scale,
  });
  return [
    meanColour(picture, scaled(inset)),
    meanColour(picture, scaled({ ...inset, y: inset.y + inset.h })),
  ];
}

export function colourDistance(a, b) {
  return Math.max(...a.map((v, i) => Math.abs(v - b[i])));
}

/** Imports the photos as a drop would and waits until every one is in a cell. */
export async function importAndArrange(app, paths) {
  await app.script(
    'window.tavoluxEditor.runImport(() => window.tavoluxEditor.importDropped(arguments[0]))',
    paths,
  );
  await app.session.wait(
    () =>
      app.script(
        `const { doc, ui } = window.tavoluxEditor;
         const placed = new Set(doc.layout.assignment.filter(Boolean));
         return ui.progress === null && doc.photos.length === arguments[0] &&
           doc.photos.every((p) => placed.has(p.id));`,
        paths.length,
      ),
    PATIENCE_MS,
  );
}

/**
 * The program with the photos of `specs` (made in its scratch folder) imported and arranged on a
 * 1500 × 1000 pixel page, which keeps page and screen arithmetic simple.
 */
export async function openStage(specs) {
  let paths;
  const app = await openApp({
    prepare: async (scratch) => {
      paths = await gradientPhotos(join(scratch, 'photos'), specs);
    },
  });
  try {
    await app.script(
      "Object.assign(window.tavoluxEditor.doc.page, { unit: 'px', width: 1500, height: 1000, dpi: 96 })",
    );
    await importAndArrange(app, paths);
    await painted(app);
  } catch (error) {
    await app.close();
    throw error;
  }
  return app;
}

/** Presses the keys in turn, then waits until the page has painted. */
export async function pressAndPaint(app, ...names) {
  for (const name of names) await app.xdotool('key', name);
  await painted(app);
}

/** Waits until the page has painted its latest state. */
export async function painted(app) {
  await app.session.executeAsyncScript(
    'requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(arguments[0], 50)));',
  );
}

/**
 * Where a page point of a cell is on the screen: `fx`, `fy` are fractions of the cell's width and
 * height (0.5, 0.5 its centre).
 */
export async function cellPoint(app, slot, fx = 0.5, fy = 0.5) {
  const window = await app.windowGeometry();
  const { left, top, scale, cell } = await app.script(
    `const canvas = document.querySelector('canvas.page');
     const box = canvas.getBoundingClientRect();
     const { documentCells, pagePixelSize } = window.tavoluxEditor;
     const cell = documentCells()[arguments[0]];
     return { left: box.left, top: box.top, scale: box.width / pagePixelSize().width, cell };`,
    slot,
  );
  return {
    x: Math.round(window.x + left + (cell.x + cell.w * fx) * scale),
    y: Math.round(window.y + top + (cell.y + cell.h * fy) * scale),
  };
}

/** Presses the button at `from`, moves to `to` in `steps` and, unless told, releases it there. */
export async function dragOnScreen(app, from, to, { steps = 8, release = true } = {}) {
  await app.xdotool('mousemove', '--sync', from.x, from.y);
  await app.xdotool('mousedown', 1);
  for (let i = 1; i <= steps; i++) {
    const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
    const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
    await app.xdotool('mousemove', '--sync', x, y);
  }
  if (release) await app.xdotool('mouseup', 1);
}
