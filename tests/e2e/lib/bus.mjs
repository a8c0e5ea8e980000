// A private session bus: the programs a flow puts on it (the program, a pretend desktop portal or
// file manager) see each other and nothing of the tester's desktop.
import { join } from 'node:path';
import { startProcess } from './processes.mjs';
import { makeScratch, removeScratch } from './scratch.mjs';

/**
 * Starts a dbus-daemon listening in a scratch folder of its own. Resolves to { address, env,
 * stop() }: `env` adds the bus to a program's environment (e.g. `openApp({ env: bus.env })`),
 * `stop()` ends the daemon and removes its folder.
 */
export async function startSessionBus() {
  const folder = await makeScratch('bus');
  const address = `unix:path=${join(folder, 'bus')}`;
  let daemon;
  try {
    daemon = await startProcess(
      'dbus-daemon',
      ['--session', '--nofork', '--nopidfile', `--address=${address}`, '--print-address=1'],
      { ready: /^unix:/m },
    );
  } catch (error) {
    await removeScratch(folder);
    throw error;
  }
  return {
    address,
    env: { DBUS_SESSION_BUS_ADDRESS: address },
    async stop() {
      await daemon.stop();
      await removeScratch(folder);
    },
  };
}
