// What the page asks of the desktop: native dialogs (also for alert and confirm) and links
// handed to the default browser.
import assert from 'node:assert/strict';
import { execFile as execFileCallback } from 'node:child_process';
import { mkdir, readFile, writeFile, chmod } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { openApp, PATIENCE_MS } from '../lib/app.mjs';

const execFile = promisify(execFileCallback);
let app;

/** Registers a pretend browser for https links in the program's data folders; returns its log. */
async function installBrowser(env) {
  const applications = join(env.XDG_DATA_HOME, 'applications');
  await mkdir(applications, { recursive: true });
  await mkdir(env.XDG_CONFIG_HOME, { recursive: true });
  const log = join(env.XDG_DATA_HOME, 'opened.txt');
  const browser = join(applications, 'e2e-browser');
  await writeFile(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  await chmod(browser, 0o755);
  await writeFile(
    join(applications, 'e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=e2e browser\nExec=${browser} %u\nMimeType=x-scheme-handler/https;\n`,
  );
  await writeFile(
    join(env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=e2e-browser.desktop\n',
  );
  return log;
}

before(async () => (app = await openApp()));
after(() => app?.close());

/** Waits for the native dialog titled "Tavolux" and answers it with `key`. */
async function answerDialog(key) {
  const { stdout } = await execFile(
    'xdotool',
    ['search', '--sync', '--onlyvisible', '--name', '^Tavolux$'],
    {
      env: app.env,
      timeout: PATIENCE_MS,
    },
  );
  const dialog = stdout.trim().split('\n')[0];
  await app.xdotool('windowfocus', '--sync', dialog);
  await app.xdotool('key', key);
}

test('confirm from the bridge is a native OK/Cancel dialog titled Tavolux', async () => {
  await app.script(`window.__e2eAnswer = 'pending';
    window.tavolux.confirm('Close anyway?').then((ok) => (window.__e2eAnswer = ok));`);
  await answerDialog('Escape');
  await app.session.wait(
    async () => (await app.script('return window.__e2eAnswer')) === false,
    PATIENCE_MS,
  );
});

test('the page’s own alert is a native dialog and returns once dismissed', async () => {
  await app.script(`window.__e2eAlerted = false;
    setTimeout(() => { alert('Saved.'); window.__e2eAlerted = true; }, 0);`);
  await answerDialog('Return');
  await app.session.wait(
    async () => (await app.script('return window.__e2eAlerted')) === true,
    PATIENCE_MS,
  );
});

test('a link meant for a browser goes to the desktop’s browser, the page stays', async () => {
  const log = await installBrowser(app.env);
  await app.script(`const link = document.createElement('a');
    link.href = 'https://example.org/support?from=tavolux';
    link.target = '_blank';
    link.textContent = 'support';
    link.id = 'e2e-link';
    document.body.append(link);`);
  await app.session.findElement({ id: 'e2e-link' }).click();
  await app.session.wait(
    async () => (await readFile(log, 'utf8').catch(() => '')).length > 0,
    PATIENCE_MS,
  );
  assert.equal(await readFile(log, 'utf8'), 'https://example.org/support?from=tavolux\n');
  assert.equal(await app.script('return location.href'), 'tavolux://localhost/index.html');
});

test('openUrl refuses addresses that are not for a browser, mail or phone', async () => {
  const outcome = await app.session.executeAsyncScript(`const done = arguments[0];
    window.tavolux.openUrl('file:///etc/passwd').then(() => done('opened'), (e) => done(e));`);
  assert.match(outcome, /^open url: /);
});
