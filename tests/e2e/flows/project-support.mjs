// What the project flows share: the editor's state as the page holds it, photos to work with, and
// answers to the native dialogs the flows meet.
import { execFile as execFileCallback } from 'node:child_process';
import { copyFile, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { By, PATIENCE_MS, ROOT } from '../lib/app.mjs';

const execFile = promisify(execFileCallback);
const FACES = join(ROOT, 'tests', 'fixtures', 'faces');

/** Process id of the program that shows the window. */
export async function programPid(app) {
  const { stdout } = await execFile('xdotool', ['getwindowpid', await app.windowId()], {
    env: app.env,
  });
  return Number(stdout.trim());
}

/** Copies three photos with faces into `folder`; returns their paths. */
export async function facePhotos(folder) {
  await mkdir(folder, { recursive: true });
  const names = ['sample1.jpg', 'sample2.jpg', 'sample3.jpg'];
  await Promise.all(names.map((name) => copyFile(join(FACES, name), join(folder, name))));
  return names.map((name) => join(folder, name));
}

/** The document and the frame's state, as plain data. */
export function editorState(app) {
  return app.script(`
    const { doc, ui, banner } = window.tavoluxEditor;
    return {
      photos: doc.photos.map((p) => ({ id: p.id, path: p.path })),
      plan: doc.layout.plan ? JSON.stringify(doc.layout.plan) : null,
      assignment: [...doc.layout.assignment],
      style: { ...doc.style },
      unsaved: ui.unsaved,
      banner: [...banner.messages],
      brand: document.querySelector('.brand').textContent.trim(),
      brandTitle: document.querySelector('.brand').title,
      // The menu's entries are drawn only while it is open.
      recent: [...document.querySelectorAll('button[aria-label="Open recent project"]')].flatMap(
        (button) => [button.textContent.trim(), ...window.tavoluxEditor.project.recent.map((e) => e.name)],
      ),
    };`);
}

/** Waits until `check(state)` holds; returns that state. */
export async function waitForState(app, check, timeoutMs = PATIENCE_MS) {
  let state;
  await app.session.wait(async () => check((state = await editorState(app))), timeoutMs);
  return state;
}

/**
 * Waits until the page has settled its start: the close guard is in place, so a close request goes
 * through the page, and the offer of an earlier session's work is over, so the recovery file is
 * the window's own and a close deletes it.
 */
export async function waitForStartup(app, timeoutMs = PATIENCE_MS) {
  await app.session.wait(
    () =>
      app.script(`const editor = window.tavoluxEditor;
        return editor?.closeGuardRegistered() === true && !editor.recoveryOfferPending();`),
    timeoutMs,
  );
}

/** Imports the photos as a drop would, then waits until they are all arranged. */
export async function importPhotos(app, paths) {
  await app.script(
    'window.tavoluxEditor.runImport(() => window.tavoluxEditor.importDropped(arguments[0]))',
    paths,
  );
  return waitForState(app, (state) => {
    const placed = new Set(state.assignment.filter(Boolean));
    return state.photos.length === paths.length && state.photos.every((p) => placed.has(p.id));
  });
}

/** The X window id of the first visible window whose title matches `title` exactly. */
async function windowNamed(app, title) {
  const { stdout } = await execFile(
    'xdotool',
    ['search', '--sync', '--onlyvisible', '--name', `^${title}$`],
    { env: app.env, timeout: PATIENCE_MS },
  );
  return stdout.trim().split('\n')[0];
}

/** Waits until the window `id` is no longer shown; false when it stays. */
async function waitGone(app, id, timeoutMs = 5000) {
  for (const end = Date.now() + timeoutMs; Date.now() < end;) {
    const { stdout } = await execFile('xdotool', ['search', '--onlyvisible', '--name', '.'], {
      env: app.env,
    }).catch(() => ({ stdout: '' }));
    if (!stdout.split('\n').includes(id)) return true;
    await sleep(100);
  }
  return false;
}

/** Focuses the native dialog `id` and sends it `keys`, with no modifier left over from before. */
async function keysTo(app, id, ...keys) {
  await app.xdotool('windowfocus', '--sync', id);
  await sleep(300);
  for (const key of keys) await app.xdotool('key', '--clearmodifiers', key);
}

/** Waits until the native OK/Cancel question titled "Tavolux" is shown. */
export async function waitForQuestion(app) {
  await windowNamed(app, 'Tavolux');
}

/** Waits for the native OK/Cancel question titled "Tavolux" and answers it. */
export async function answerQuestion(app, ok) {
  const dialog = await windowNamed(app, 'Tavolux');
  // The OK button's mnemonic; Escape is Cancel.
  await keysTo(app, dialog, ok ? 'alt+o' : 'Escape');
  if (!(await waitGone(app, dialog))) throw new Error('the question did not take the answer');
}

/** Answers the native file dialog titled `title` ("Open", "Save project"…) with `path`. */
export async function chooseFile(app, title, path) {
  const dialog = await windowNamed(app, title);
  // The dialog reads its folder in the background and may drop what is typed before it has.
  for (let attempt = 0; attempt < 3; attempt++) {
    await sleep(1500);
    // Both dialogs take a whole path in their location field.
    await keysTo(app, dialog, title === 'Open' ? 'ctrl+l' : 'ctrl+a');
    await app.xdotool('type', '--delay', '20', path);
    await sleep(300);
    await keysTo(app, dialog, 'Return');
    if (await waitGone(app, dialog)) return;
  }
  throw new Error(`the ${title} dialog did not take ${path}`);
}

/**
 * Presses "Export…", names the file in the save dialog and waits until the export is over and
 * `written` exists (the named path, unless the program adds the chosen type's extension).
 */
export async function exportPage(app, path, written = path) {
  await clickButton(app, 'Export…');
  await chooseFile(app, 'Export page', path);
  await app.session.wait(
    () =>
      app
        .script('return window.tavoluxEditor.ui.progress === null')
        .then((idle) => idle && existsSync(written)),
    PATIENCE_MS,
  );
}

/** Presses keys in the main window, as the user would. */
export async function pressKeys(app, ...keys) {
  await app.xdotool('windowfocus', '--sync', await app.windowId());
  for (const key of keys) await app.xdotool('key', key);
}

/** Clicks the toolbar button showing `text`. */
export async function clickButton(app, text) {
  const buttons = await app.session.findElements(By.css('.toolbar button'));
  for (const button of buttons) {
    if ((await button.getText()).trim() === text) return button.click();
  }
  throw new Error(`no toolbar button ${text}`);
}

/** True once the page draws frames again (false after a second without one). */
function frameDrawn(app) {
  return app.session.executeAsyncScript(`const done = arguments[0];
    requestAnimationFrame(() => done(true));
    setTimeout(() => done(false), 1000);`);
}

/**
 * A picture of the window once the page has painted what the flow just did. Without a window
 * manager, a page that a native dialog held up at start-up may draw no frames until the pointer
 * crosses the window: `afterDialog` moves it until frames come again.
 */
export async function screenshot(app, name, { afterDialog = false } = {}) {
  // Images decoded for the last change land a moment later.
  await sleep(1500);
  const window = await app.windowId();
  for (let step = 0; afterDialog && step < 10 && !(await frameDrawn(app)); step++) {
    await app.xdotool('mousemove', '--window', window, 600 + step, 400);
  }
  await app.xdotool('mousemove', '--window', window, 700, 3);
  await sleep(1000);
  return app.screenshot(name);
}
