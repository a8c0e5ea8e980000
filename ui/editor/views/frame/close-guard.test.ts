// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeBackend } from '../../services/project/fake-backend';

const LEFT_WORK = JSON.stringify({
  savedAt: '2025-01-31T18:04:05.123Z',
  path: null,
  project: JSON.stringify({ version: 2, photos: [], style: { marginMm: 31 } }),
});

let backend: FakeBackend;
let requestClose: () => Promise<void>;

// The guard remembers that the window is closing, so every case starts with fresh modules.
beforeEach(async () => {
  vi.resetModules();
  vi.doMock('../../../platform', () => import('../../services/project/fake-platform'));
  backend = (await import('../../services/project/test-fixtures')).startAfresh();
  ({ requestClose } = await import('../../services/project/fake-platform'));
  const { startProject } = await import('../../services/project/startup');
  const { registerCloseGuard } = await import('./close-guard');
  startProject();
  await registerCloseGuard();
});

const settled = () => vi.waitFor(() => expect(backend.calls).toContain('launch_files'));

describe('closing while the start still offers an earlier session’s work', () => {
  it.each([
    ['before the recovery file has been read', 'read_autosave', () => backend.calls.length],
    ['while the question about it is open', 'confirm', () => backend.questions.length],
  ] as const)('closes %s and keeps the file for the next start', async (_, moment, reached) => {
    backend.recovery = LEFT_WORK;
    backend.hold(moment);
    await vi.waitFor(() => expect(reached()).toBe(1));

    await requestClose();

    expect(backend.destroyed).toBe(true);
    expect(backend.calls).not.toContain('clear_autosave');
    expect(backend.recovery).toBe(LEFT_WORK);
  });
});

describe('closing once the offer is settled', () => {
  it('deletes the recovery file, then destroys the window', async () => {
    await settled();
    backend.recovery = 'work written since';
    await requestClose();
    expect(backend.calls.slice(-2)).toEqual(['clear_autosave', 'window_destroy']);
    expect(backend.recovery).toBeNull();
  });

  it('asks first when the restored work is unsaved, and keeps it on Cancel', async () => {
    backend.recovery = LEFT_WORK;
    backend.confirmAnswers = [true, false, true];
    await settled();

    await requestClose();
    expect(backend.questions.at(-1)).toBe('You have unsaved changes. Close Tavolux anyway?');
    expect(backend.destroyed).toBe(false);
    expect(backend.recovery).toBe(LEFT_WORK);

    await requestClose();
    expect(backend.destroyed).toBe(true);
    expect(backend.recovery).toBeNull();
  });
});
