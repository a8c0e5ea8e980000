// The X display the program runs on: Xvfb on a display number it picks itself.
import { spawn } from 'node:child_process';
import { stopProcess } from './processes.mjs';

export const SCREEN = { width: 2200, height: 1200 };

/** Starts Xvfb on a free display; resolves to { display: ':N', stop() }. */
export function startXvfb() {
  return new Promise((resolve, reject) => {
    // -displayfd: Xvfb chooses an unused display number and writes it to file descriptor 3.
    const xvfb = spawn(
      'Xvfb',
      [
        '-displayfd',
        '3',
        '-screen',
        '0',
        `${SCREEN.width}x${SCREEN.height}x24`,
        '-nolisten',
        'tcp',
      ],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
    );
    let stderr = '';
    let number = '';
    xvfb.stderr.on('data', (chunk) => (stderr += chunk));
    xvfb.once('error', reject);
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${stderr}`)));
    xvfb.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (number.includes('\n')) {
        resolve({ display: `:${number.trim()}`, pid: xvfb.pid, stop: () => stopProcess(xvfb.pid) });
      }
    });
  });
}

/**
 * The display a program of a flow runs on: the run's (TAVOLUX_E2E_DISPLAY, set by run.mjs), or an
 * Xvfb of its own when the flow file runs alone. Resolves to { display, stop() }; `stop()` ends
 * only an Xvfb started here.
 */
export async function flowDisplay() {
  const shared = process.env.TAVOLUX_E2E_DISPLAY;
  return shared ? { display: shared, stop: async () => undefined } : startXvfb();
}
