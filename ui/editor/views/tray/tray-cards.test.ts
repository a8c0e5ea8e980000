import { beforeEach, describe, expect, it } from 'vitest';
import { defaultDocument, docPhotoFrom } from '../../document/defaults';
import { doc, replaceDocument, ui } from '../../document/store';
import {
  cardTooltip,
  faceBadgeTooltip,
  selectedPhotoId,
  selectPhoto,
  starPhoto,
} from './tray-cards';

const photo = (name: string) =>
  docPhotoFrom({ path: `/p/${name}`, name, width: 4000, height: 3000, thumb: '', faces: [] }, name);

beforeEach(() => {
  replaceDocument(defaultDocument());
  ui.selectedSlot = null;
});

describe('tray cards', () => {
  it('describe the photo and its faces', () => {
    expect(cardTooltip(photo('a.jpg'))).toBe(
      'a.jpg · 4000×3000, click to select, drag onto a cell',
    );
    expect([1, 2].map(faceBadgeTooltip)).toEqual(['1 face detected', '2 faces detected']);
  });

  it('select the slot that shows the photo, or nothing when it is in none', () => {
    doc.photos.push(photo('a'), photo('b'), photo('c'));
    doc.layout.assignment = ['', 'b', 'a'];
    selectPhoto('a');
    expect(ui.selectedSlot).toBe(2);
    expect(selectedPhotoId()).toBe('a');
    selectPhoto('c');
    expect(ui.selectedSlot).toBeNull();
    expect(selectedPhotoId()).toBeNull();
  });

  it('find no photo in the selected slot of a box centrepiece', () => {
    doc.layout.assignment = ['', 'b'];
    ui.selectedSlot = 0;
    expect(selectedPhotoId()).toBeNull();
  });

  it('star a photo to the front and into the centre, leaving nothing selected', () => {
    doc.photos.push(photo('a'), photo('b'), photo('c'));
    doc.layout.assignment = ['a', 'b', 'c'];
    ui.selectedSlot = 1;
    starPhoto('c');
    expect(doc.photos.map((p) => p.id)).toEqual(['c', 'a', 'b']);
    expect(doc.centerpiece).toEqual({ kind: 'photo', id: 'c' });
    expect(ui.selectedSlot).toBeNull();
    // Starred again, it leaves the centre and the selection alone.
    ui.selectedSlot = 1;
    starPhoto('c');
    expect(doc.centerpiece).toBeNull();
    expect(ui.selectedSlot).toBe(1);
  });
});
