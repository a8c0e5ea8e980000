// @vitest-environment jsdom
import { mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import { onArrangementRequest } from '../../document/arrange-requests';
import { doc } from '../../document/store';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';
import type { DocPhoto } from '../../document/types';
import LayoutPanel from './LayoutPanel.vue';

let panel: VueWrapper | null = null;
let requests = 0;
onArrangementRequest(() => requests++);

afterEach(() => {
  panel?.unmount();
  panel = null;
});

/** A wide group photo: its faces span the width, so a 500 × 400 cell cannot be filled. */
const group = (id: string): DocPhoto =>
  testPhoto(id, 300, 100, { faces: [{ x: 0.05, y: 0.3, w: 0.9, h: 0.4 }] });
const scene = (id: string): DocPhoto => testPhoto(id, 300, 100);

const notice = (): string | null => {
  const line = panel?.find('.band-notice');
  return line?.exists() ? line.text().replace(/\s+/g, ' ') : null;
};

describe('Layout panel', () => {
  it.each<[string, DocPhoto[], Partial<typeof doc.style>, 'varied' | 'photo', string | null]>([
    [
      'three group photos in narrow cells',
      [group('a'), group('b'), group('c'), scene('d')],
      {},
      'varied',
      '3 photos don’t fill their cells: try Match photos',
    ],
    [
      'one group photo',
      [group('a'), scene('b'), scene('c'), scene('d')],
      {},
      'varied',
      '1 photo doesn’t fill its cell: try Match photos',
    ],
    ['photos without faces', [scene('a'), scene('b')], {}, 'varied', null],
    ['a fit that fills by cropping', [group('a'), group('b')], { fit: 'cover' }, 'varied', null],
    ['cells shaped like their photos', [group('a'), group('b')], {}, 'photo', null],
  ])('%s: says %s', (_, photos, style, cellShapes, expected) => {
    const next = useDocument(
      photos,
      GRID_2X2,
      photos.map((photo) => photo.id),
    );
    Object.assign(next.style, { fit: 'smart', ...style });
    next.layout.cellShapes = cellShapes;
    panel = mount(LayoutPanel);
    expect(notice()).toBe(expected);
  });

  it('switches to Match photos from the line with one click', async () => {
    const photos = [group('a'), group('b')];
    const next = useDocument(photos, GRID_2X2, ['a', 'b']);
    next.style.fit = 'smart';
    panel = mount(LayoutPanel);
    const before = requests;
    await panel.get('.band-notice button').trigger('click');
    expect(doc.layout.cellShapes).toBe('photo');
    expect(requests).toBe(before + 1);
    expect(notice()).toBeNull();
  });
});
