// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { onArrangementRequest } from '../../document/arrange-requests';
import { doc, project, replaceDocument } from '../../document/store';
import { historyState, recordHistory } from '../history';
import type { FakeBackend } from './fake-backend';
import { projectText } from './project-text';
import { offerRecovery, recoveryTime, writeRecovery } from './recovery';
import { hasUnsavedChanges, markSaved } from './saved-state';
import { sampleDocument } from '../../document/sample-document';
import { startAfresh } from './test-fixtures';

vi.mock('../../../platform', () => import('./fake-platform'));

let backend: FakeBackend;

beforeEach(() => {
  backend = startAfresh();
});

const record = (fields: Record<string, unknown>) => JSON.stringify(fields);

describe('writing the recovery file', () => {
  it('writes the unsaved project with its path and the time', async () => {
    replaceDocument(sampleDocument());
    project.path = '/p/alps.tvq';
    await writeRecovery();
    const written = JSON.parse(backend.recovery ?? 'null') as Record<string, unknown>;
    expect(Object.keys(written)).toEqual(['savedAt', 'path', 'project']);
    expect(written.savedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(written.path).toBe('/p/alps.tvq');
    expect(written.project).toBe(projectText(sampleDocument()));
  });

  it('writes nothing and leaves an existing file when the content equals the saved state', async () => {
    replaceDocument(sampleDocument());
    markSaved();
    doc.style.marginMm = 30;
    doc.style.marginMm = sampleDocument().style.marginMm;
    backend.recovery = 'older';
    await writeRecovery();
    expect(backend.recovery).toBe('older');
    expect(backend.calls).not.toContain('write_autosave');
  });

  it('ignores a failing write', async () => {
    doc.page.dpi = 72;
    backend.failing.set('write_autosave', 'write autosave: No space left on device');
    await expect(writeRecovery()).resolves.toBeUndefined();
  });
});

describe('offering the recovery file', () => {
  it('restores the work with its path, marked unsaved, with a fresh history', async () => {
    doc.page.width = 1;
    recordHistory();
    backend.recovery = record({
      savedAt: '2025-01-31T18:04:05.123Z',
      path: '/p/alps.tvq',
      project: projectText(sampleDocument()),
    });
    backend.confirmAnswers = [true];

    expect(await offerRecovery()).toBe(true);
    expect(backend.questions).toEqual([
      `Recover unsaved work from ${new Date('2025-01-31T18:04:05.123Z').toLocaleString()}?`,
    ]);
    expect(JSON.parse(JSON.stringify(doc))).toEqual(sampleDocument());
    expect(project.path).toBe('/p/alps.tvq');
    expect(hasUnsavedChanges()).toBe(true);
    expect(historyState.canUndo).toBe(false);
    expect(backend.recovery).not.toBeNull();
  });

  it('Cancel deletes the file and keeps the document', async () => {
    backend.recovery = record({
      savedAt: '2025-01-31T18:04:05.123Z',
      path: null,
      project: projectText(sampleDocument()),
    });
    expect(await offerRecovery()).toBe(false);
    expect(backend.recovery).toBeNull();
    expect(doc.photos).toEqual([]);
  });

  it('a file without a time is offered as from an earlier session, without a path as none', async () => {
    project.path = '/p/stale.tvq';
    backend.recovery = record({ project: projectText(sampleDocument()) });
    backend.confirmAnswers = [true];
    expect(await offerRecovery()).toBe(true);
    expect(backend.questions).toEqual(['Recover unsaved work from an earlier session?']);
    expect(project.path).toBeNull();
  });

  it.each<[string, string | null, boolean]>([
    ['no file', null, false],
    ['an empty file', '', false],
    ['a record without a project', record({ savedAt: '2025-01-31T18:04:05.123Z' }), false],
    ['a record with an empty project', record({ project: '' }), false],
  ])('%s offers nothing and leaves the file', async (_, stored) => {
    backend.recovery = stored;
    expect(await offerRecovery()).toBe(false);
    expect(backend.questions).toEqual([]);
    expect(backend.recovery).toBe(stored);
  });

  it.each<[string, string, boolean]>([
    ['unparsable text', '{"savedAt": "2025', false],
    ['a JSON list', '[1, 2]', false],
    ['a project that is no project', record({ project: '{"version":2}' }), true],
    ['a project that is not JSON', record({ project: 'garbage' }), true],
  ])('%s is deleted and nothing restored', async (_, stored, asked) => {
    backend.recovery = stored;
    backend.confirmAnswers = [true];
    expect(await offerRecovery()).toBe(false);
    expect(backend.questions.length > 0).toBe(asked);
    expect(backend.recovery).toBeNull();
    expect(doc.photos).toEqual([]);
  });

  it('keeps the file when the page fails while restoring', async () => {
    const project = JSON.parse(projectText(sampleDocument())) as { layout: { plan: unknown } };
    project.layout.plan = null;
    backend.recovery = record({ project: JSON.stringify(project) });
    backend.confirmAnswers = [true];
    const stopFailing = onArrangementRequest(() => {
      throw new Error('no layout worker');
    });
    expect(await offerRecovery()).toBe(false);
    stopFailing();
    expect(backend.recovery).not.toBeNull();
  });

  it('a failing read offers nothing', async () => {
    backend.failing.set('read_autosave', 'read autosave: Permission denied');
    expect(await offerRecovery()).toBe(false);
    expect(backend.questions).toEqual([]);
  });

  it.each([
    [undefined, 'an earlier session'],
    ['yesterday', 'an earlier session'],
    [1738346645123, 'an earlier session'],
  ])('shows the time %j as %s', (savedAt, shown) => {
    expect(recoveryTime(savedAt)).toBe(shown);
  });
});
