import { beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultDocument } from '../../document/defaults';
import { doc, replaceDocument } from '../../document/store';
import type { FakeBackend } from './fake-backend';
import { freshBackend } from './fake-platform';
import { relinkMissing } from './relink';
import { samplePhoto } from '../../document/sample-document';

vi.mock('../../../platform', () => import('./fake-platform'));

let backend: FakeBackend;

beforeEach(() => {
  backend = freshBackend();
  replaceDocument(defaultDocument());
  doc.photos = [
    samplePhoto(1, { path: '/old/Beach.JPG', name: 'Beach.JPG' }),
    samplePhoto(2, { path: '/old/beach.jpg', name: 'beach.jpg' }),
    samplePhoto(3, { path: '/here/c.jpg', name: 'c.jpg' }),
    samplePhoto(4, { path: '/old/gone.jpg', name: 'gone.jpg' }),
  ];
  backend.existing.add('/here/c.jpg');
});

const paths = () => doc.photos.map((photo) => photo.path);

describe('relinking moved photos', () => {
  it('asks nothing and says nothing when every photo is there', async () => {
    doc.photos = [doc.photos[2]];
    expect(await relinkMissing()).toBeNull();
    expect(backend.questions).toEqual([]);
  });

  it('finds photos by name whatever the case, and counts those still missing', async () => {
    backend.confirmAnswers = [true];
    backend.openAnswer = '/new';
    backend.folders.set('/new', { 'beach.jpg': '/new/BEACH.jpg' });
    backend.existing.add('/new/BEACH.jpg');

    expect(await relinkMissing()).toBe(
      '1 source photo is still missing. The saved thumbnails remain available, but export needs the original files.',
    );
    expect(backend.questions).toEqual([
      '3 source photos are missing. Would you like to locate their folder?',
    ]);
    expect(paths()).toEqual(['/new/BEACH.jpg', '/new/BEACH.jpg', '/here/c.jpg', '/old/gone.jpg']);
    // Only the path changes.
    expect(doc.photos[0]).toEqual({
      ...samplePhoto(1, { name: 'Beach.JPG' }),
      path: '/new/BEACH.jpg',
    });
  });

  it.each<[string, boolean, string | null]>([
    ['declined', false, '/new'],
    ['no folder chosen', true, null],
  ])('%s: every photo is still missing', async (_, answer, folder) => {
    backend.confirmAnswers = [answer];
    backend.openAnswer = folder;
    expect(await relinkMissing()).toBe(
      '3 source photos are still missing. The saved thumbnails remain available, but export needs the original files.',
    );
    expect(paths()).toEqual(['/old/Beach.JPG', '/old/beach.jpg', '/here/c.jpg', '/old/gone.jpg']);
  });

  it('a failing search ends quietly and keeps the photos as they were', async () => {
    backend.confirmAnswers = [true];
    backend.openAnswer = '/new';
    backend.failing.set('find_named_files', 'walk failed');
    expect(await relinkMissing()).toBeNull();
    expect(paths()).toEqual(['/old/Beach.JPG', '/old/beach.jpg', '/here/c.jpg', '/old/gone.jpg']);
  });
});
