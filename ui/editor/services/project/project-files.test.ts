// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { onArrangementRequest } from '../../document/arrange-requests';
import { doc, project, replaceDocument, ui } from '../../document/store';
import { historyState } from '../history';
import type { FakeBackend } from './fake-backend';
import {
  OPEN_FAILED_MESSAGE,
  confirmDiscard,
  droppedProjectPath,
  openAnotherProject,
  openDroppedProject,
  openProject,
  saveProject,
} from './project-files';
import { projectText } from './project-text';
import { hasUnsavedChanges } from './saved-state';
import { sampleDocument, samplePhoto } from '../../document/sample-document';
import { startAfresh } from './test-fixtures';

vi.mock('../../../platform', () => import('./fake-platform'));
const arrangeRequests = vi.fn();
onArrangementRequest(arrangeRequests);

let backend: FakeBackend;

beforeEach(() => {
  backend = startAfresh();
  arrangeRequests.mockClear();
});

/** The document of a saved project: every photo file where the project says. */
function storeProject(path: string, text = projectText(sampleDocument())): void {
  backend.files.set(path, text);
  for (const photo of sampleDocument().photos) backend.existing.add(photo.path);
}

describe('saving', () => {
  it('suggests collage.tvq for a new project, then saves where the user chose without asking again', async () => {
    replaceDocument(sampleDocument());
    backend.recovery = 'earlier work';
    backend.saveAnswer = '/home/user/alps.tvq';

    expect(await saveProject(false)).toBeNull();
    expect(backend.saveSuggestions).toEqual(['collage.tvq']);
    expect(backend.files.get('/home/user/alps.tvq')).toBe(projectText(sampleDocument()));
    expect(project.path).toBe('/home/user/alps.tvq');
    expect(project.recent[0]).toEqual({ path: '/home/user/alps.tvq', name: 'alps.tvq' });
    expect(ui.unsaved).toBe(false);
    expect(hasUnsavedChanges()).toBe(false);
    expect(backend.recovery).toBeNull();

    doc.style.spacingMm = 9;
    expect(await saveProject(false)).toBeNull();
    expect(backend.saveSuggestions).toHaveLength(1);
    expect(backend.files.get('/home/user/alps.tvq')).toContain('"spacingMm":9');
  });

  it('Save as suggests the current path and moves the project to the new one', async () => {
    project.path = '/home/user/alps.tvq';
    backend.saveAnswer = '/home/user/alps-2.tvq';
    await saveProject(true);
    expect(backend.saveSuggestions).toEqual(['/home/user/alps.tvq']);
    expect(project.path).toBe('/home/user/alps-2.tvq');
  });

  it('a cancelled dialog saves nothing and says nothing', async () => {
    replaceDocument(sampleDocument());
    expect(await saveProject(true)).toBeNull();
    expect(backend.files.size).toBe(0);
    expect(hasUnsavedChanges()).toBe(true);
  });

  it('a failed write shows the backend’s message and changes nothing else', async () => {
    replaceDocument(sampleDocument());
    backend.recovery = 'earlier work';
    backend.saveAnswer = '/readonly/alps.tvq';
    backend.failing.set('save_text', 'create /readonly/alps.tvq: Permission denied');
    expect(await saveProject(false)).toBe('create /readonly/alps.tvq: Permission denied');
    expect(project.path).toBeNull();
    expect(project.recent).toEqual([]);
    expect(hasUnsavedChanges()).toBe(true);
    expect(backend.recovery).toBe('earlier work');
  });
});

describe('opening', () => {
  it('brings back exactly what was saved, as the saved state, with a fresh history', async () => {
    replaceDocument(sampleDocument());
    backend.saveAnswer = '/p/alps.tvq';
    await saveProject(false);
    for (const photo of doc.photos) backend.existing.add(photo.path);
    doc.photos.pop();
    doc.page.width = 5;
    backend.recovery = 'work since';

    expect(await openProject('/p/alps.tvq')).toBeNull();
    expect(JSON.parse(JSON.stringify(doc))).toEqual(sampleDocument());
    expect(hasUnsavedChanges()).toBe(false);
    expect(ui.unsaved).toBe(false);
    expect(historyState).toEqual({ canUndo: false, canRedo: false });
    expect(backend.recovery).toBeNull();
    expect(arrangeRequests).not.toHaveBeenCalled();
  });

  it.each<[string, (backend: FakeBackend) => void]>([
    ['a file that does not exist', () => undefined],
    [
      'a truncated gzip file',
      (b) => b.failing.set('read_text', 'decompress /p/x.tvq: unexpected end of file'),
    ],
    ['a file that is not JSON', (b) => b.files.set('/p/x.tvq', 'PK\u0003\u0004 not json')],
    ['JSON without a photos list', (b) => b.files.set('/p/x.tvq', '{"version":2}')],
    ['JSON without a version', (b) => b.files.set('/p/x.tvq', '{"photos":[]}')],
  ])('%s is refused and the editor keeps its document', async (_, prepare) => {
    replaceDocument(sampleDocument());
    project.path = '/p/current.tvq';
    project.recent = [{ path: '/p/current.tvq', name: 'current.tvq' }];
    prepare(backend);
    backend.recovery = 'work';

    expect(await openProject('/p/x.tvq')).toBe(OPEN_FAILED_MESSAGE);
    expect(JSON.parse(JSON.stringify(doc))).toEqual(sampleDocument());
    expect(project.path).toBe('/p/current.tvq');
    expect(project.recent).toEqual([{ path: '/p/current.tvq', name: 'current.tvq' }]);
    expect(backend.recovery).toBe('work');
  });

  it('arranges afresh a project whose plan is damaged', async () => {
    const damaged = JSON.parse(projectText(sampleDocument())) as { layout: { plan: object } };
    damaged.layout.plan = { slotCount: 'four' };
    storeProject('/p/damaged.tvq', JSON.stringify(damaged));
    expect(await openProject('/p/damaged.tvq')).toBeNull();
    expect(doc.layout.plan).toBeNull();
    expect(doc.photos).toHaveLength(3);
    expect(arrangeRequests).toHaveBeenCalledOnce();
  });

  it('opens the file the user picks; a cancelled dialog changes nothing', async () => {
    storeProject('/p/picked.tvq');
    expect(await openProject()).toBeNull();
    expect(doc.photos).toEqual([]);
    backend.openAnswer = '/p/picked.tvq';
    expect(await openProject()).toBeNull();
    expect(doc.photos).toHaveLength(3);
    expect(project.path).toBe('/p/picked.tvq');
  });

  it('reports photos whose files are gone after offering to look for them', async () => {
    storeProject('/p/moved.tvq');
    backend.existing.clear();
    expect(await openProject('/p/moved.tvq')).toBe(
      '3 source photos are still missing. The saved thumbnails remain available, but export needs the original files.',
    );
    expect(backend.questions).toEqual([
      '3 source photos are missing. Would you like to locate their folder?',
    ]);
    expect(hasUnsavedChanges()).toBe(false);
  });
});

describe('the question before unsaved work is lost', () => {
  it('is not asked when nothing would be lost', async () => {
    expect(await confirmDiscard('open another project')).toBe(true);
    expect(backend.questions).toEqual([]);
  });

  it.each([
    [true, true],
    [false, false],
  ])('with changes, OK %s goes on: %s', async (answer, goesOn) => {
    doc.photos.push(samplePhoto(1));
    backend.confirmAnswers = [answer];
    expect(await confirmDiscard('remove all photos')).toBe(goesOn);
    expect(backend.questions).toEqual([
      'You have unsaved changes. Continue and remove all photos?',
    ]);
  });

  it('Cancel on Open… keeps the document and reads nothing', async () => {
    storeProject('/p/other.tvq');
    doc.photos.push(samplePhoto(7));
    backend.confirmAnswers = [false];
    expect(await openAnotherProject('/p/other.tvq')).toBeNull();
    expect(backend.questions).toEqual([
      'You have unsaved changes. Continue and open another project?',
    ]);
    expect(backend.calls).not.toContain('read_text');
    expect(doc.photos.map((p) => p.id)).toEqual(['id-7']);
  });
});

describe('a dropped project file', () => {
  it.each<[string[], string | null]>([
    [['/p/alps.tvq'], '/p/alps.tvq'],
    [['/p/ALPS.TVQ'], '/p/ALPS.TVQ'],
    [['/p/alps.tvq', '/p/a.jpg'], null],
    [['/p/alps.tvq.jpg'], null],
    [['/p/folder'], null],
    [[], null],
  ])('%j opens as a project: %s', (paths, project) => {
    expect(droppedProjectPath(paths)).toBe(project);
  });

  it('opens after asking about unsaved changes', async () => {
    storeProject('/p/ALPS.TVQ');
    doc.page.dpi = 150;
    backend.confirmAnswers = [true];
    expect(await openDroppedProject('/p/ALPS.TVQ')).toBeNull();
    expect(backend.questions).toEqual([
      'You have unsaved changes. Continue and open the dropped project?',
    ]);
    expect(project.path).toBe('/p/ALPS.TVQ');
  });
});
