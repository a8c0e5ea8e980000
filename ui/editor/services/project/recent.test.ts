// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { project } from '../../document/store';
import { MAX_RECENT, RECENT_STORAGE_KEY, loadRecent, pushRecent } from './recent';

beforeEach(() => {
  localStorage.clear();
  project.recent = [];
});

const paths = () => project.recent.map((entry) => entry.path);

describe('recent projects', () => {
  it('puts a project opened again back on top, once', () => {
    pushRecent('/a/one.tvq');
    pushRecent('/a/two.tvq');
    pushRecent('/a/one.tvq');
    expect(paths()).toEqual(['/a/one.tvq', '/a/two.tvq']);
  });

  it('keeps eight: a ninth project pushes the oldest out, also after a restart', () => {
    for (let n = 1; n <= 9; n++) pushRecent(`/p/${n}.tvq`);
    expect(paths()).toHaveLength(MAX_RECENT);
    expect(paths()[0]).toBe('/p/9.tvq');
    expect(paths()).not.toContain('/p/1.tvq');
    project.recent = [];
    loadRecent();
    expect(paths()).toEqual([
      '/p/9.tvq',
      '/p/8.tvq',
      '/p/7.tvq',
      '/p/6.tvq',
      '/p/5.tvq',
      '/p/4.tvq',
      '/p/3.tvq',
      '/p/2.tvq',
    ]);
  });

  it.each([
    ['/home/user/alps.tvq', 'alps.tvq'],
    ['C:\\Users\\me\\sea.tvq', 'sea.tvq'],
    ['/home/user/folder/', '/home/user/folder/'],
  ])('names %s by its last component: %s', (path, name) => {
    pushRecent(path);
    expect(project.recent[0]).toEqual({ path, name });
  });

  it.each<[string, string | null, string[]]>([
    ['no stored list', null, []],
    ['unparsable text', '[{"path":', []],
    ['a stored object', '{"path":"/a.tvq"}', []],
    [
      'more than eight entries',
      JSON.stringify(
        Array.from({ length: 12 }, (_, n) => ({ path: `/${n}.tvq`, name: `${n}.tvq` })),
      ),
      ['/0.tvq', '/1.tvq', '/2.tvq', '/3.tvq', '/4.tvq', '/5.tvq', '/6.tvq', '/7.tvq'],
    ],
    [
      'entries the drop-down cannot show',
      JSON.stringify([null, 5, { name: 'x' }, { path: '/ok.tvq' }]),
      ['/ok.tvq'],
    ],
  ])('loads %s', (_, stored, expected) => {
    if (stored !== null) localStorage.setItem(RECENT_STORAGE_KEY, stored);
    loadRecent();
    expect(paths()).toEqual(expected);
  });
});
