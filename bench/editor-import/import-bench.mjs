#!/usr/bin/env node
// Importing 500 photos in the real web view: does the page stay responsive while the backend
// loads them, and how long is the page's thread busy once they arrive? A heartbeat in the page
// notes every gap between its ticks (a gap is the longest the page could not react), and the
// CPU time of the web process's main thread, read from /proc, says how much of a gap was the
// page's own work rather than other programs on a busy machine.
// Needs a build (build/tavolux-automation). Run: node bench/editor-import/import-bench.mjs [COUNT]
import { execFile as execFileCallback } from 'node:child_process';
import { copyFile, mkdir, readdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { openApp } from '../../tests/e2e/lib/app.mjs';
import { descendantsOf, processStat } from '../../tests/e2e/lib/processes.mjs';

const execFile = promisify(execFileCallback);
const COUNT = Number(process.argv[2] ?? 500);
const UNIQUE = 25;
const folder = join(tmpdir(), `tavolux-bench-import-${COUNT}`);

/** Camera-like photos: textured, so thumbnails are as large as real ones; kept between runs. */
async function makePhotos() {
  await mkdir(folder, { recursive: true });
  if ((await readdir(folder)).length >= COUNT) return;
  const originals = [];
  for (let seed = 0; seed < UNIQUE; seed++) {
    const file = join(folder, `IMG_${String(seed).padStart(4, '0')}.jpg`);
    const [w, h] = seed % 2 ? [640, 480] : [480, 640];
    await execFile('convert', [
      '-seed',
      String(seed),
      '-size',
      `${w}x${h}`,
      'plasma:fractal',
      file,
    ]);
    originals.push(file);
  }
  for (let i = UNIQUE; i < COUNT; i++) {
    await copyFile(originals[i % UNIQUE], join(folder, `IMG_${String(i).padStart(4, '0')}.jpg`));
  }
}

await makePhotos();
const app = await openApp();
try {
  const webProcess = descendantsOf(app.driver.pid).find((pid) =>
    processStat(pid).name.startsWith('WebKitWebProces'),
  );
  const cpuSamples = [];
  const sampler = setInterval(
    () => cpuSamples.push({ at: Date.now(), cpu: processStat(webProcess, webProcess).cpuMs }),
    100,
  );
  const started = Date.now();
  const cpuAtStart = processStat(webProcess, webProcess).cpuMs;
  await app.session.manage().setTimeouts({ script: 15 * 60 * 1000 });
  const result = await app.session.executeAsyncScript(
    `const [folder, done] = arguments;
     const editor = window.tavoluxEditor;
     const gaps = [];
     let phase = 'loading';
     let last = performance.now();
     let progressUpdates = 0;
     // A 10 ms interval: cheap enough not to show in the CPU figures, fine enough for stalls.
     const beat = setInterval(() => {
       const now = performance.now();
       gaps.push({ gap: now - last - 10, phase });
       last = now;
     }, 10);
     const unlisten = window.tavolux.listen('import-progress', () => progressUpdates++);
     const start = performance.now();
     // The reply's parsing and the appending count as loading: they end before the import does.
     editor.runImport(() => editor.importDropped([folder])).then(() => {
       phase = 'after reply';
       const imported = performance.now();
       // What the photos set off (drawing, arranging, the delayed observers) runs in these 10 s.
       setTimeout(() => {
         clearInterval(beat);
         unlisten();
         const worst = (p) => Math.max(0, ...gaps.filter((g) => g.phase === p).map((g) => g.gap));
         done({
           photos: editor.doc.photos.length,
           banner: [...editor.banner.messages],
           importMs: imported - start,
           progressUpdates,
           worstWhileLoading: worst('loading'),
           worstAfterReply: worst('after reply'),
           longGaps: gaps.filter((g) => g.gap > 50).map((g) => g.phase + ' ' + g.gap.toFixed(0)),
         });
       }, 10000);
     });`,
    folder,
  );
  clearInterval(sampler);
  const cpuAtEnd = processStat(webProcess, webProcess).cpuMs;
  const replyAt = started + result.importMs;
  const cpuAtReply = cpuSamples.findLast((sample) => sample.at <= replyAt)?.cpu ?? cpuAtStart;
  const ms = (value) => `${value.toFixed(1)} ms`;
  console.log(`import of ${result.photos} photos: ${ms(result.importMs)} from request to reply`);
  console.log(`progress events received: ${result.progressUpdates}`);
  console.log(`longest stall while the backend loads: ${ms(result.worstWhileLoading)}`);
  console.log(
    `longest stall after the reply (parse, append, render): ${ms(result.worstAfterReply)}`,
  );
  console.log(`stalls over 50 ms: ${result.longGaps.join(', ') || 'none'}`);
  console.log(
    `page thread CPU: ${ms(cpuAtReply - cpuAtStart)} while loading, ` +
      `${ms(cpuAtEnd - cpuAtReply)} in the 10 s after the reply`,
  );
  if (result.banner.length) console.log(`banner: ${result.banner.join('; ')}`);
} finally {
  await app.close();
}
