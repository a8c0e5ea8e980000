// Documents that use every part, for the project and history tests; never part of the page.
import type { LayoutPlan } from '../../arrange';
import { leaf, row } from '../../arrange/test-fixtures';
import { defaultBox, defaultBoxText, defaultDocument } from './defaults';
import type { CollageDocument, DocPhoto } from './types';

export function samplePhoto(n: number, extra: Partial<DocPhoto> = {}): DocPhoto {
  return {
    path: `/photos/IMG_${n}.jpg`,
    name: `IMG_${n}.jpg`,
    width: 4000,
    height: 3000,
    thumb: `data:image/jpeg;base64,THUMB${n}`,
    faces: [{ x: 0.4, y: 0.2, w: 0.1, h: 0.15 }],
    id: `id-${n}`,
    focusX: 0.5,
    focusY: 0.5,
    zoom: 1,
    manual: false,
    ...extra,
  };
}

/** Three photos round a text box: two bands of a centrepiece plan. */
export function boxPlan(): LayoutPlan {
  return {
    panels: [
      { tree: row(0.5, leaf(0), leaf(1)), band: 'top' },
      { tree: leaf(2), band: 'bottom' },
    ],
    centerpiece: { aspect: 1.6 },
    centerpieceSlot: 3,
    slotCount: 4,
  };
}

/** A document that uses every part: photos with their own fit and rotation, a box with text. */
export function sampleDocument(): CollageDocument {
  const document = defaultDocument();
  document.photos = [
    samplePhoto(1, { fit: 'contain', manual: true, focusX: 0.2, zoom: 1.5 }),
    samplePhoto(2, { rotation: 90, width: 3000, height: 4000 }),
    samplePhoto(3, { faces: [] }),
  ];
  document.page = { unit: 'in', width: 8.5, height: 11, dpi: 240, exportQuality: 80 };
  document.style = {
    spacingMm: 2.5,
    marginMm: 12,
    background: '#f2efe9',
    fit: 'cover',
    centerScale: 0.5,
  };
  document.centerpiece = { ...defaultBox(), bg: 'transparent', text: defaultBoxText() };
  document.layout = {
    plan: boxPlan(),
    assignment: ['id-2', 'id-1', 'id-3', ''],
    lockedIds: ['id-1'],
  };
  document.colourSort = { enabled: true, axis: 'vertical', mode: 'hue' };
  return document;
}
