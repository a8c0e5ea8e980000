// Builders shared by the arrangement engine's tests, its benchmark and the page's test documents;
// never part of the page itself.
import { mulberry32 } from './random';
import type { ArrangeInput, ArrangePhoto, FramedPhoto, LayoutNode, Rect } from './types';

export const leaf = (slot: number): LayoutNode => ({ kind: 'leaf', slot });

/** `a` left of `b`, `a` taking `ratio` of the width. */
export const row = (ratio: number, a: LayoutNode, b: LayoutNode): LayoutNode => ({
  kind: 'split',
  orient: 'row',
  ratio,
  a,
  b,
});

/** `a` above `b`, `a` taking `ratio` of the height. */
export const col = (ratio: number, a: LayoutNode, b: LayoutNode): LayoutNode => ({
  kind: 'split',
  orient: 'col',
  ratio,
  a,
  b,
});

/** A photo without faces, its focus in the middle. */
export const framedPhoto = (
  width: number,
  height: number,
  extra: Partial<FramedPhoto> = {},
): FramedPhoto => ({ width, height, faces: [], focusX: 0.5, focusY: 0.5, ...extra });

/** A document photo without faces, its focus in the middle; 3:2 landscape unless told. */
export const photo = (
  id: string,
  width = 300,
  height = 200,
  extra: Partial<ArrangePhoto> = {},
): ArrangePhoto => ({ id, ...framedPhoto(width, height), ...extra });

/** The inner rectangle of an A4 page at 300 DPI with a 5 mm margin. */
export const A4_INNER: Rect = { x: 59, y: 59, w: 2362, h: 3390 };

/** The usual camera shapes: 3:2, 4:3 and square, each way up. */
export const CAMERA_SHAPES: readonly [number, number][] = [
  [6000, 4000],
  [4000, 6000],
  [4032, 3024],
  [3024, 4032],
  [3000, 3000],
];

/**
 * Photos of the camera shapes, drawn evenly or with `shapeOdds` (one per shape), a third of them
 * with one to five faces; ids are `photo-0`, `photo-1`, ….
 */
export function cameraPhotos(
  count: number,
  seed: number,
  shapeOdds?: readonly number[],
): ArrangePhoto[] {
  const random = mulberry32(seed);
  const pickShape = (): [number, number] => {
    if (!shapeOdds) return CAMERA_SHAPES[Math.floor(random() * CAMERA_SHAPES.length)];
    let r = random();
    for (let i = 0; i < CAMERA_SHAPES.length; i++) {
      r -= shapeOdds[i];
      if (r < 0) return CAMERA_SHAPES[i];
    }
    return CAMERA_SHAPES[CAMERA_SHAPES.length - 1];
  };
  return Array.from({ length: count }, (_, i) => {
    const [width, height] = pickShape();
    const faces =
      random() < 1 / 3
        ? Array.from({ length: 1 + Math.floor(random() * 5) }, () => {
            const w = 0.04 + random() * 0.15;
            return { x: random() * (1 - w), y: random() * 0.7, w, h: w * 1.3 };
          })
        : [];
    return photo(`photo-${i}`, width, height, { faces });
  });
}

/** An arrangement request: 3 candidates on a 1000 × 700 page without spacing, unless told. */
export function arrangeInput(
  photos: ArrangePhoto[],
  extra: Partial<ArrangeInput> = {},
): ArrangeInput {
  return {
    seed: 42,
    candidates: 3,
    photos,
    colourKeys: {},
    inner: { x: 0, y: 0, w: 1000, h: 700 },
    spacing: 0,
    centerScale: 0.4,
    centerpiece: null,
    lockedIds: [],
    lockedCentres: [],
    colourSort: { enabled: false, axis: 'horizontal' },
    ...extra,
  };
}
