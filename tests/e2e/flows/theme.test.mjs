// The desktop's light or dark preference, read from the desktop portal over the session bus,
// reaches the page and follows changes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { helper, openApp, PATIENCE_MS } from '../lib/app.mjs';
import { startSessionBus } from '../lib/bus.mjs';
import { startProcess } from '../lib/processes.mjs';

let bus;
let portal;
let app;

before(async () => {
  bus = await startSessionBus();
  portal = await startProcess(helper('e2e-fake-portal'), ['1'], {
    env: { ...process.env, ...bus.env },
    ready: 'ready',
  });
  app = await openApp({ env: bus.env });
});
after(async () => {
  await app?.close();
  await portal?.stop();
  await bus?.stop();
});

const pageTheme = () => app.script('return document.documentElement.dataset.systemTheme');

test('a desktop that prefers dark is seen by the page', async () => {
  await app.session.wait(async () => (await pageTheme()) === 'dark', PATIENCE_MS);
  assert.equal(await app.script('return window.tavolux.getSystemTheme()'), 'dark');
});

test('switching the desktop to light reaches the page without a reload', async () => {
  process.kill(portal.pid, 'SIGUSR1');
  await app.session.wait(async () => (await pageTheme()) === 'light', PATIENCE_MS);
  assert.equal(await app.script('return window.tavolux.getSystemTheme()'), 'light');
});
