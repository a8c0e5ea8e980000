// The desktop's light or dark preference, read from the desktop portal over the session bus,
// reaches the page and follows changes.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { helper, openApp, PATIENCE_MS } from '../lib/app.mjs';
import { startProcess } from '../lib/processes.mjs';

let folder;
let bus;
let portal;
let app;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), 'tavolux-e2e-bus-'));
  const address = `unix:path=${join(folder, 'bus')}`;
  bus = await startProcess(
    'dbus-daemon',
    ['--session', '--nofork', '--nopidfile', `--address=${address}`, '--print-address=1'],
    { ready: /^unix:/m },
  );
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: address };
  portal = await startProcess(helper('e2e-fake-portal'), ['1'], { env, ready: 'ready' });
  app = await openApp({ env: { DBUS_SESSION_BUS_ADDRESS: address } });
});
after(async () => {
  await app?.close();
  await portal?.stop();
  await bus?.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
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
