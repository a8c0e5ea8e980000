// The window opens with the page: served from the compiled-in bundle, styled, talking to the
// program.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { BUILD_DIR, openApp, PATIENCE_MS } from '../lib/app.mjs';

let app;
before(async () => (app = await openApp()));
after(() => app?.close());

test('the window has its title and size, centred on the screen', async () => {
  assert.equal(await app.session.getTitle(), 'Tavolux, Smart Mosaic Builder');
  const geometry = await app.windowGeometry();
  assert.deepEqual(
    { width: geometry.width, height: geometry.height },
    { width: 1440, height: 940 },
  );
  // Without a window manager, GTK's own centring is all there is.
  const screen = execFileSync('xdotool', ['getdisplaygeometry'], {
    env: app.env,
    encoding: 'utf8',
  });
  const [screenWidth, screenHeight] = screen.trim().split(' ').map(Number);
  assert.equal(geometry.x, (screenWidth - 1440) / 2);
  assert.equal(geometry.y, (screenHeight - 940) / 2);
});

test('the page comes from the program with its document settings and theme', async () => {
  const page = await app.script(`
    const root = getComputedStyle(document.documentElement);
    const logo = document.querySelector('.brand img');
    return {
      url: location.href,
      lang: document.documentElement.lang,
      icon: document.querySelector('link[rel=icon]').getAttribute('href'),
      bodyOverflow: getComputedStyle(document.body).overflow,
      background: root.getPropertyValue('--bg').trim(),
      accent: root.getPropertyValue('--accent').trim(),
      logoLoaded: logo.complete && logo.naturalWidth > 0,
      systemTheme: document.documentElement.dataset.systemTheme,
    };`);
  assert.deepEqual(page, {
    url: 'tavolux://localhost/index.html',
    lang: 'en',
    icon: '/TavoluxLogo_small.jpg',
    bodyOverflow: 'hidden',
    background: '#1b1d21',
    accent: '#4f8cff',
    logoLoaded: true,
    // No desktop portal in this run: the default.
    systemTheme: 'light',
  });
});

test('the page shows the version the program was built with', async () => {
  // The one place the version is stated is project() in CMakeLists.txt; the cache records it.
  const cache = readFileSync(join(BUILD_DIR, 'CMakeCache.txt'), 'utf8');
  const version = cache.match(/^CMAKE_PROJECT_VERSION:STATIC=(.+)$/m)?.[1];
  assert.ok(version, 'the build records its version');
  const versionText = () => app.script(`return document.querySelector('.version')?.textContent`);
  await app.session.wait(async () => (await versionText()) === `v${version}`, PATIENCE_MS);
  assert.equal(await app.script('return window.tavolux.getVersion()'), version);
});

test('the editor’s text is set in the Inter compiled into the page', async () => {
  const font = await app.script(`
    const faces = [...document.fonts].filter((face) => face.family.replace(/"/g, '') === 'Inter');
    // Where the face is missing or unusable, Inter falls back to the system's sans-serif.
    const context = document.createElement('canvas').getContext('2d');
    const width = (family) => {
      context.font = '700 14px ' + family;
      return context.measureText('Add photos · Export…').width;
    };
    return {
      statuses: faces.map((face) => face.status),
      differsFromSystem: width('Inter') !== width('sans-serif'),
      toolbarFamily: getComputedStyle(document.querySelector('button.primary')).fontFamily,
    };`);
  assert.deepEqual(font, {
    // Loaded from the program's own URL scheme under the page's content policy.
    statuses: ['loaded'],
    differsFromSystem: true,
    toolbarFamily: 'Inter, system-ui, Avenir, Helvetica, Arial, sans-serif',
  });
});

test('a module worker starts under the page’s content policy', async () => {
  const answer = await app.session.executeAsyncScript(`
    const done = arguments[0];
    const source = 'self.onmessage = (e) => self.postMessage(e.data * 2);';
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })), { type: 'module' });
    worker.onmessage = (e) => done(e.data);
    worker.onerror = (e) => done('worker failed: ' + e.message);
    worker.postMessage(21);`);
  assert.equal(answer, 42);
});

test('the window paints the page, and a screenshot of it is kept', async () => {
  const file = await app.screenshot('window');
  // PNG header: width and height follow the signature and the IHDR chunk's length and type.
  const header = readFileSync(file).subarray(16, 24);
  assert.deepEqual([header.readUInt32BE(0), header.readUInt32BE(4)], [1440, 940]);
  // The page was painted: more than the one or two colours of an empty window.
  const colours = execFileSync('identify', ['-format', '%k', file], { encoding: 'utf8' });
  assert.ok(Number(colours) > 2, `${colours} colours`);
});
