#!/usr/bin/env node
// The stage in the real web view: redraw time with 500 photos on an A3 page, and the wall time
// from an arrangement request for 1000 photos to the drawn mosaic, with the layout workers.
// Needs a build (build/tavolux-automation). Run: node bench/page/stage-bench.mjs [--scale 2]
import { openApp } from '../../tests/e2e/lib/app.mjs';
import {
  arrangeAndDraw,
  ms,
  programCpuMs,
  summary,
  usePhotos,
  waitForImages,
} from './page-in-view.mjs';

const A3 = { unit: 'mm', width: 297, height: 420, dpi: 300 };
const scaleAt = process.argv.indexOf('--scale');
const gdkScale = scaleAt >= 0 ? process.argv[scaleAt + 1] : '1';

const app = await openApp({ env: { GDK_SCALE: gdkScale } });
try {
  // Making a thousand thumbnails in the page takes a while on a busy machine.
  await app.session.manage().setTimeouts({ script: 300000 });
  const facts = await app.script(
    'return { ratio: window.devicePixelRatio, processors: navigator.hardwareConcurrency }',
  );
  console.log(
    `web view: device pixel ratio ${facts.ratio}, hardwareConcurrency ${facts.processors}`,
  );

  await usePhotos(app, 500, A3);
  await arrangeAndDraw(app);
  await waitForImages(app);
  const canvas = await app.script(
    `const c = document.querySelector('canvas.page');
     return c && { css: c.style.width + ' × ' + c.style.height, backing: c.width + ' × ' + c.height };`,
  );
  console.log(`canvas: ${canvas.css} on screen, backing store ${canvas.backing}`);
  const REDRAWS = 100;
  const cpuBefore = programCpuMs(app);
  const redraws = await app.script(
    `const stage = window.tavoluxStage;
     const times = [];
     for (let i = 0; i < arguments[0]; i++) times.push(stage.redraw());
     return times;`,
    REDRAWS,
  );
  const cpuPerRedraw = (programCpuMs(app) - cpuBefore) / REDRAWS;
  const redraw = summary(redraws.slice(10));
  console.log(
    `redraw, 500 photos on A3:  median ${ms(redraw.median)}  p90 ${ms(redraw.p90)}  max ${ms(redraw.max)}  processor time per redraw ${ms(cpuPerRedraw)}`,
  );
  await app.screenshot('bench-stage-500-a3');

  await usePhotos(app, 1000, A3);
  await arrangeAndDraw(app); // starts the workers and loads the thumbnails
  await waitForImages(app);
  const runs = [];
  const cpuStart = programCpuMs(app);
  for (let i = 0; i < 5; i++) runs.push(await arrangeAndDraw(app));
  const cpuPerRun = (programCpuMs(app) - cpuStart) / runs.length;
  const arranged = summary(runs);
  console.log(
    `arrange 1000 photos, request to drawn mosaic:  median ${ms(arranged.median)}  max ${ms(arranged.max)}  (runs: ${runs.map((t) => t.toFixed(0)).join(', ')} ms)  processor time per run ${ms(cpuPerRun)}`,
  );
} finally {
  await app.close();
}
