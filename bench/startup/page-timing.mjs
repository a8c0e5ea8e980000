#!/usr/bin/env node
// Where the page's start-up goes, read from the page itself in the automation build: for each
// launch the milestones from navigation start (ms on the page's own clock, which a busy machine
// stretches less than the wall time of a whole launch) and the processor time the program and its
// web process had used once the editor was on screen. Prints each launch and the medians. The
// time from the program's start to navigation start is that of the automation build started by
// WebKitWebDriver; bench/startup/startup-bench.mjs times the shipped program's whole start.
// Needs a build (build/tavolux-automation). Run: node bench/startup/page-timing.mjs [N]
import { readFileSync } from 'node:fs';
import { openApp } from '../../tests/e2e/lib/app.mjs';
import { descendantsOf, processStat } from '../../tests/e2e/lib/processes.mjs';
import { median } from '../lib/median.mjs';

const runs = Number(process.argv[2] ?? 8);

// Along the path to the first frame; each is ms after navigation start.
const MILESTONES = [
  ['page parsed', 'domInteractive'],
  ['bundle arrived and parsed', 'tavolux-bundle-started'],
  ['modules evaluated', 'tavolux-modules-evaluated'],
  ['font ready', 'tavolux-font-ready'],
  ['editor mounted', 'tavolux-mounted'],
  ['first frame begun', 'tavolux-first-frame'],
  ['first contentful paint', 'first-contentful-paint'],
  ['load event done', 'loadEventEnd'],
];

const ms = (value) => (value === null ? '      –' : `${value.toFixed(1).padStart(7)} ms`);

const bootMs = Number(/^btime (\d+)/m.exec(readFileSync('/proc/stat', 'utf8'))[1]) * 1000;

/** The program's and its web process's processor time so far, and when the program started. */
function processes(app) {
  const found = {};
  for (const pid of descendantsOf(app.driver.pid)) {
    try {
      const { name, cpuMs, startedMs } = processStat(pid);
      if (name.startsWith('tavolux'))
        found.program = { cpuMs, startMs: bootMs + startedMs };
      else if (name.startsWith('WebKitWebProces')) found.web = { cpuMs };
    } catch {
      // The process has just ended.
    }
  }
  return found;
}

const PAGE_FIGURES = `
  const navigation = performance.getEntriesByType('navigation')[0];
  const figures = { timeOrigin: performance.timeOrigin, domInteractive: navigation.domInteractive,
    loadEventEnd: navigation.loadEventEnd };
  for (const entry of [...performance.getEntriesByType('mark'), ...performance.getEntriesByType('paint')])
    figures[entry.name] = entry.startTime;
  return figures;`;

const launches = [];
for (let i = 0; i < runs; i++) {
  const app = await openApp();
  try {
    // The first frame after mount and the load event may still be on their way.
    await app.session.executeAsyncScript(
      'const done = arguments[0]; requestAnimationFrame(() => setTimeout(done, 0));',
    );
    const { program, web } = processes(app);
    const figures = await app.script(PAGE_FIGURES);
    const launch = {
      ...figures,
      beforeNavigation: program ? figures.timeOrigin - program.startMs : null,
      programCpu: program?.cpuMs ?? null,
      webCpu: web?.cpuMs ?? null,
    };
    launches.push(launch);
    const milestones = MILESTONES.map(
      ([, key]) => `${key.replace('tavolux-', '')} ${ms(launch[key] ?? null).trim()}`,
    );
    console.log(
      `launch ${i + 1}: program start → navigation ${ms(launch.beforeNavigation).trim()}; ${milestones.join(', ')}; processor time: program ${launch.programCpu} ms, web process ${launch.webCpu} ms`,
    );
  } finally {
    await app.close();
  }
}

const typical = (key) => median(launches.map((launch) => launch[key] ?? null));
console.log(`\nmedians over ${runs} launches (page's clock from navigation start):`);
console.log(
  `  ${'program start → navigation start'.padEnd(34)} ${ms(typical('beforeNavigation'))} (10 ms resolution)`,
);
// In the order they typically came, each with the time since the one before.
const typicalMilestones = MILESTONES.map(([label, key]) => ({ label, at: typical(key) }))
  .filter(({ at }) => at !== null)
  .sort((a, b) => a.at - b.at);
typicalMilestones.forEach(({ label, at }, k) => {
  const step = at - (k > 0 ? typicalMilestones[k - 1].at : 0);
  console.log(`  ${label.padEnd(34)} ${ms(at)}  (+${step.toFixed(1)})`);
});
console.log(
  `  processor time once drawn: program ${typical('programCpu')} ms, web process ${typical('webCpu')} ms`,
);
