// One running Tavolux (the automation build) driven over WebDriver, with its own data folders and
// a scratch folder for the flow's files. Flows open it with `openApp()` and close it with
// `app.close()`.
import { execFile as execFileCallback } from 'node:child_process';
import { readlinkSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { flowDisplay } from './display.mjs';
import {
  childrenOf,
  descendantsOf,
  freePort,
  PATIENCE_MS,
  startProcess,
  stopProcess,
  waitForExit,
  waitForPort,
} from './processes.mjs';
import { makeScratch, removeScratch } from './scratch.mjs';

// selenium-webdriver is one of the page's development packages.
const require = createRequire(new URL('../../../ui/package.json', import.meta.url));
const { Builder, By, until } = require('selenium-webdriver');
export { By, until };
export { PATIENCE_MS };

const execFile = promisify(execFileCallback);

export const ROOT = fileURLToPath(new URL('../../../', import.meta.url));
export const BUILD_DIR = process.env.TAVOLUX_E2E_BUILD ?? join(ROOT, 'build');
export const ARTIFACTS = join(ROOT, 'tests', 'artifacts');
export const WINDOW_TITLE = 'Tavolux, Smart Mosaic Builder';
export const APP_ID = 'io.github.tavolux.Tavolux';

/** Path of one of the helper programs built for these tests (tests/e2e/helpers). */
export function helper(name) {
  return join(BUILD_DIR, 'e2e', name);
}

/** A rejected command: `message` is what the page received, exactly. */
export class CommandRejected extends Error {
  constructor(command, rejection) {
    super(`${command} rejected: ${JSON.stringify(rejection)}`);
    this.rejection = rejection;
  }
}

/**
 * The environment the program runs in: the display, and data, cache and settings folders of its own
 * under `home`. No accessibility bus and no session bus unless `extra` names one (see lib/bus.mjs):
 * nothing outlives a test, and nothing on the tester's desktop answers the program.
 */
export function programEnvironment(home, display, extra = {}) {
  return {
    ...process.env,
    DISPLAY: display,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    NO_AT_BRIDGE: '1',
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home, 'no-bus')}`,
    ...extra,
  };
}

export class App {
  /** `display` is the one from flowDisplay(), `home` the scratch folder of the run. */
  constructor({ driver, session, display, home, env }) {
    this.driver = driver;
    this.session = session;
    this.display = display;
    this.home = home;
    this.env = env;
  }

  /** A folder for the flow's own files (photos, projects, exports); removed by `close()`. */
  get scratch() {
    return join(this.home, 'scratch');
  }

  /** $XDG_DATA_HOME of this run; the program keeps its files in dataDir. */
  get dataHome() {
    return this.env.XDG_DATA_HOME;
  }

  get dataDir() {
    return join(this.dataHome, APP_ID);
  }

  /** Process id of the program, started by WebKitWebDriver. */
  get pid() {
    return childrenOf(this.driver.pid)[0];
  }

  async waitForPage(timeoutMs = PATIENCE_MS) {
    await this.session.wait(until.elementLocated(By.css('.toolbar')), timeoutMs);
    await this.session.wait(() => this.script('return Boolean(window.tavolux)'), timeoutMs);
  }

  /** Runs `body` (a function body) in the page with `args` as `arguments`; returns its result. */
  script(body, ...args) {
    return this.session.executeScript(body, ...args);
  }

  /**
   * Calls a command through the page's bridge, as the page does. Resolves to the result (bytes
   * as a plain array of numbers); throws CommandRejected carrying the page's rejection value.
   */
  async invoke(command, args = {}) {
    const outcome = await this.invokeOutcome(command, args);
    if (!outcome.ok) throw new CommandRejected(command, outcome.rejection);
    return outcome.value;
  }

  /** Like invoke, but resolves to { ok, value } or { ok: false, rejection, rejectionType }. */
  invokeOutcome(command, args = {}) {
    return this.session.executeAsyncScript(
      `const [command, args, done] = arguments;
       window.tavolux.invoke(command, args).then(
         (value) => done({ ok: true, value: value instanceof Uint8Array ? Array.from(value) : value }),
         (rejection) => done({ ok: false, rejection: rejection instanceof Error ? 'Error: ' + rejection.message : rejection,
                               rejectionType: typeof rejection }));`,
      command,
      args,
    );
  }

  /** This program's recovery file: every running window keeps its own, named after its process. */
  recoveryFile() {
    const program = descendantsOf(this.driver.pid).find((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`).endsWith('/tavolux-automation');
      } catch {
        return false;
      }
    });
    return join(this.dataDir, `recovery-${program}.json`);
  }

  /**
   * The X window id of this program's main window, whose title may carry the unsaved mark. Found
   * by the program's process as well as the title: other programs' windows share the display.
   */
  async windowId() {
    const { stdout } = await execFile(
      'xdotool',
      [
        'search',
        '--sync',
        '--all',
        '--onlyvisible',
        '--pid',
        String(this.pid),
        '--name',
        `^${WINDOW_TITLE}`,
      ],
      { env: this.env, timeout: PATIENCE_MS },
    );
    return stdout.trim().split('\n')[0];
  }

  /** The window's position and size on the screen. */
  async windowGeometry() {
    const { stdout } = await execFile(
      'xdotool',
      ['getwindowgeometry', '--shell', await this.windowId()],
      { env: this.env },
    );
    const value = (key) => Number(new RegExp(`^${key}=(\\d+)`, 'm').exec(stdout)[1]);
    return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
  }

  /** Runs xdotool with `args` on this display. */
  async xdotool(...args) {
    await execFile('xdotool', args.map(String), { env: this.env });
  }

  /**
   * Saves a picture of the whole window as tests/artifacts/NAME.png; returns its path. The first
   * frames of a new window reach the screen a moment after the page has loaded, so an empty
   * picture is taken again.
   */
  async screenshot(name, timeoutMs = PATIENCE_MS) {
    await mkdir(ARTIFACTS, { recursive: true });
    const file = join(ARTIFACTS, `${name}.png`);
    const window = await this.windowId();
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      await execFile('import', ['-window', window, file], { env: this.env });
      const { stdout: colours } = await execFile('identify', ['-format', '%k', file]);
      if (Number(colours) > 2 || Date.now() > deadline) return file;
      await sleep(250);
    }
  }

  /** Asks the window to close as a window manager would. */
  async requestClose() {
    await execFile(helper('e2e-close-request'), [await this.windowId()], { env: this.env });
  }

  /** Ends the session and every process this app started. */
  async close() {
    // The program and its web processes, while they are still known as the driver's offspring.
    const programs = descendantsOf(this.driver.pid);
    await this.session.quit().catch(() => undefined);
    for (const pid of programs) {
      if (!(await waitForExit(pid))) await stopProcess(pid);
    }
    await stopProcess(this.driver.pid);
    await this.display.stop();
    await removeScratch(this.home);
  }
}

/**
 * Starts Tavolux under WebDriver, with a scratch folder (`app.scratch`) that `app.close()` removes
 * with the program's data folders. `prepare(scratch)`, when given, runs before the program starts:
 * it puts there the files the program should find and may return more of these options (a project
 * to open in `args`). `env` adds to the program's environment; `args` are the program's
 * command-line arguments; `program` another copy of the automation build. Runs on the run's display,
 * or on an Xvfb of its own when a flow file runs alone.
 */
export async function openApp(options = {}) {
  const home = await makeScratch('app');
  const scratch = join(home, 'scratch');
  let display;
  let driver;
  let app;
  try {
    await mkdir(scratch);
    const {
      env: extraEnv = {},
      args = [],
      program = join(BUILD_DIR, 'tavolux-automation'),
    } = {
      ...options,
      ...(await options.prepare?.(scratch)),
    };
    display = await flowDisplay();
    const env = programEnvironment(home, display.display, extraEnv);
    const port = await freePort();
    driver = await startProcess('WebKitWebDriver', [`--port=${port}`, '--host=local'], { env });
    await waitForPort(port);
    const session = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'Tavolux',
        'webkitgtk:browserOptions': { binary: program, args },
      })
      .build();
    app = new App({ driver, session, display, home, env });
  } catch (error) {
    await stopProcess(driver?.pid);
    await display?.stop();
    await removeScratch(home);
    if (!driver) throw error;
    throw new Error(`${error.message}\nWebKitWebDriver: ${driver.output.stderr}`);
  }
  try {
    await app.waitForPage();
  } catch (error) {
    await app.close();
    throw error;
  }
  return app;
}
