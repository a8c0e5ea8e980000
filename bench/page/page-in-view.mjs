import { descendantsOf, processStat } from '../../tests/e2e/lib/processes.mjs';

// Helpers for benchmarks that drive the real program: synthetic photos made inside the page and
// waits on the stage. The page side is reached through the automation build's probes.

/** Fills the document with `count` photos whose thumbnails are drawn in the page, on `preset`. */
export async function usePhotos(app, count, page) {
  await app.script(
    `const [count, page] = arguments;
     const { doc } = window.tavoluxStage;
     const canvas = document.createElement('canvas');
     const shapes = [[320, 213], [213, 320], [320, 240], [240, 320], [320, 320]];
     const photos = [];
     for (let i = 0; i < count; i++) {
       const [w, h] = shapes[i % shapes.length];
       canvas.width = w;
       canvas.height = h;
       const c = canvas.getContext('2d');
       const hue = (i * 47) % 360;
       const fill = c.createLinearGradient(0, 0, w, h);
       fill.addColorStop(0, 'hsl(' + hue + ', 70%, 60%)');
       fill.addColorStop(1, 'hsl(' + ((hue + 70) % 360) + ', 60%, 28%)');
       c.fillStyle = fill;
       c.fillRect(0, 0, w, h);
       c.fillStyle = 'rgba(255, 255, 255, 0.55)';
       c.beginPath();
       c.arc(w / 2, h / 2.4, Math.min(w, h) / 5, 0, 2 * Math.PI);
       c.fill();
       photos.push({
         path: '/bench/' + i + '.jpg', name: i + '.jpg', width: w * 15, height: h * 15,
         thumb: canvas.toDataURL('image/jpeg', 0.85),
         faces: i % 3 === 0 ? [{ x: 0.4, y: 0.25, w: 0.2, h: 0.26 }] : [],
         id: crypto.randomUUID(), focusX: 0.5, focusY: 0.5, zoom: 1, manual: false,
       });
     }
     doc.layout.lockedIds = [];
     doc.layout.plan = null;
     doc.layout.assignment = [];
     Object.assign(doc.page, page);
     doc.photos = photos;`,
    count,
    page,
  );
}

/** Runs `rearrange` and waits for the drawn mosaic; resolves to the page's wall time in ms. */
export async function arrangeAndDraw(app, timeoutMs = 120000) {
  return app.session.executeAsyncScript(
    `const [timeoutMs, done] = arguments;
     const stage = window.tavoluxStage;
     const before = stage.doc.layout.plan;
     const start = performance.now();
     stage.rearrange();
     const poll = () => {
       if (stage.doc.layout.plan !== before && stage.lastDrawnAt > start)
         done(stage.lastDrawnAt - start);
       else if (performance.now() - start > timeoutMs) done(null);
       else setTimeout(poll, 2);
     };
     poll();`,
    timeoutMs,
  );
}

/** Waits until every thumbnail has loaded into the stage. */
export async function waitForImages(app, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  while ((await app.script('return window.tavoluxStage.pendingImages()')) > 0) {
    if (Date.now() > deadline) throw new Error('thumbnails did not load');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  // One more frame so that the last loads are drawn.
  await app.session.executeAsyncScript('requestAnimationFrame(() => arguments[0]())');
}

export function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9), max: sorted[sorted.length - 1] };
}

export const ms = (value) => `${value.toFixed(1).padStart(7)} ms`;

/**
 * Processor time used so far by the program and its web processes, ms. Unlike wall time it
 * does not grow when other work shares the machine's processors.
 */
export function programCpuMs(app) {
  let total = 0;
  for (const pid of descendantsOf(app.driver.pid)) {
    try {
      total += processStat(pid).cpuMs;
    } catch {
      // The process has just ended.
    }
  }
  return total;
}
