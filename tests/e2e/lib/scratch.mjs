// Scratch folders: a fresh folder under the system's temporary folder for a flow's files or one
// run of the program, removed with everything in it afterwards.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** Makes a fresh empty folder named tavolux-e2e-NAME-…; resolves to its path. */
export function makeScratch(name) {
  return mkdtemp(join(tmpdir(), `tavolux-e2e-${name}-`));
}

/**
 * Removes a scratch folder and everything in it; does nothing when `path` is unset (its flow
 * failed before making it). A program that has just ended may still be writing into it, so the
 * removal is tried again a few times.
 */
export async function removeScratch(path) {
  if (path) await rm(path, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}
