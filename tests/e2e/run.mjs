#!/usr/bin/env node
// End-to-end run: starts one Xvfb, runs every flow file in flows/ (each opens its own Tavolux
// with fresh data folders), prints the results and a closing "N passed, N failed" line.
//
//   node tests/e2e/run.mjs [--build DIR] [NAME...]   NAME picks flows/NAME.test.mjs
//
// Adding a flow: write flows/NAME.test.mjs with node:test, open the program with `openApp()`
// from lib/app.mjs in `before` and close it in `after`; see flows/commands.test.mjs.
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';
import { fileURLToPath } from 'node:url';
import { startXvfb } from './lib/display.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const args = process.argv.slice(2);
const buildIndex = args.indexOf('--build');
if (buildIndex >= 0) {
  process.env.TAVOLUX_E2E_BUILD = args[buildIndex + 1];
  args.splice(buildIndex, 2);
}
const buildDir = process.env.TAVOLUX_E2E_BUILD ?? join(here, '..', '..', 'build');
process.env.TAVOLUX_E2E_BUILD = buildDir;
for (const program of ['tavolux-automation', 'e2e/e2e-drag-source', 'e2e/e2e-close-request']) {
  if (!existsSync(join(buildDir, program))) {
    console.error(`e2e: ${join(buildDir, program)} is missing: build first (scripts/setup)`);
    process.exit(2);
  }
}

const flowsDir = join(here, 'flows');
const files = readdirSync(flowsDir)
  .filter((name) => name.endsWith('.test.mjs'))
  .filter((name) => args.length === 0 || args.includes(name.replace(/\.test\.mjs$/, '')))
  .sort()
  .map((name) => join(flowsDir, name));

const xvfb = await startXvfb();
process.env.TAVOLUX_E2E_DISPLAY = xvfb.display;
const counts = { passed: 0, failed: 0, skipped: 0 };
try {
  const stream = run({ files, concurrency: 1, timeout: 180000 });
  stream.on('test:pass', ({ skip, todo, details }) => {
    if (details.type === 'suite') return;
    if (skip || todo) counts.skipped += 1;
    else counts.passed += 1;
  });
  stream.on('test:fail', ({ details }) => {
    // Groups fail through their tests, which are counted; a file that cannot load counts once.
    if (details.type === 'suite' || details.error?.failureType === 'subtestsFailed') return;
    counts.failed += 1;
  });
  await new Promise((resolve, reject) => {
    const out = stream.compose(spec);
    out.on('data', (chunk) => process.stdout.write(chunk));
    out.on('end', resolve);
    out.on('error', reject);
  });
} finally {
  await xvfb.stop();
}
if (files.length === 0) counts.failed += 1;
console.log(`e2e: ${counts.passed} passed, ${counts.failed} failed, ${counts.skipped} skipped`);
process.exitCode = counts.failed > 0 ? 1 : 0;
