import { describe, expect, it } from 'vitest';
import {
  aspectPenalty,
  faceCoverage,
  faceUnion,
  focusForFit,
  frameForFit,
  framePhoto,
  padFace,
  placeImage,
} from './framing';
import { mulberry32 } from './random';
import { framedPhoto } from './test-fixtures';
import type { FaceBox, FramedPhoto, Framing, Rect } from './types';

const square: Rect = { x: 0, y: 0, w: 150, h: 150 };

function expectFraming(actual: Framing, expected: Framing): void {
  expect(actual.dx).toBeCloseTo(expected.dx, 9);
  expect(actual.dy).toBeCloseTo(expected.dy, 9);
  expect(actual.dw).toBeCloseTo(expected.dw, 9);
  expect(actual.dh).toBeCloseTo(expected.dh, 9);
}

describe('padFace and faceUnion', () => {
  it('pads a face by 0.22 of its width each side, 0.55 of its height above and 0.25 below', () => {
    const p = padFace({ x: 0.4, y: 0.4, w: 0.2, h: 0.2 });
    expect(p.x).toBeCloseTo(0.356, 12);
    expect(p.y).toBeCloseTo(0.29, 12);
    expect(p.w).toBeCloseTo(0.288, 12);
    expect(p.h).toBeCloseTo(0.36, 12);
  });

  it('clips the padding at the photo’s edges', () => {
    const top = padFace({ x: 0.5, y: 0, w: 0.1, h: 0.1 });
    expect(top.y).toBe(0);
    expect(top.h).toBeCloseTo(0.125, 12);
    const right = padFace({ x: 0.9, y: 0.5, w: 0.1, h: 0.1 });
    expect(right.x + right.w).toBe(1);
  });

  it('unites padded faces, or gives none without faces', () => {
    expect(faceUnion([])).toBeNull();
    const union = faceUnion([
      { x: 0.1, y: 0.5, w: 0.1, h: 0.1 },
      { x: 0.6, y: 0.2, w: 0.2, h: 0.2 },
    ]) as Rect;
    expect(union.x).toBeCloseTo(0.078, 12);
    expect(union.y).toBeCloseTo(0.09, 12);
    expect(union.x + union.w).toBeCloseTo(0.844, 12);
    expect(union.y + union.h).toBeCloseTo(0.625, 12);
  });
});

describe('placeImage and frameForFit', () => {
  const landscape = framedPhoto(300, 200, { focusX: 0.1, focusY: 0.9 });

  it('contain: a 3:2 photo spans a square cell’s width with equal bands above and below, focus ignored', () => {
    expectFraming(frameForFit(landscape, square, 'contain'), { dx: 0, dy: 25, dw: 150, dh: 100 });
  });

  it.each([
    [0, 0],
    [1, -75],
    [0.5, -37.5],
  ])('cover with focus x %f puts the photo’s left edge at %f', (focusX, dx) => {
    expectFraming(frameForFit(framedPhoto(300, 200, { focusX }), square, 'cover'), {
      dx,
      dy: 0,
      dw: 225,
      dh: 150,
    });
  });

  it.each(['cover', 'mosaic', undefined])('mode %s frames like cover around the focus', (mode) => {
    expectFraming(frameForFit(framedPhoto(300, 200, { focusX: 1 }), square, mode), {
      dx: -75,
      dy: 0,
      dw: 225,
      dh: 150,
    });
  });

  it('smart with one small face: cover scale, focus on the faces, clamped so the cell stays covered', () => {
    // Padded face 0.078..0.222 × 0.045..0.225: centre (0.15, 0.135) pulls the photo
    // right and down as far as the cell's top-left corner allows.
    const withFace = framedPhoto(300, 200, { faces: [{ x: 0.1, y: 0.1, w: 0.1, h: 0.1 }] });
    expectFraming(frameForFit(withFace, square, 'smart'), { dx: 0, dy: 0, dw: 225, dh: 150 });
  });

  it('smart with faces spread across a landscape photo in a narrow cell: below cover, centred vertically', () => {
    const spread = framedPhoto(400, 200, {
      faces: [
        { x: 0.02, y: 0.4, w: 0.1, h: 0.2 },
        { x: 0.88, y: 0.4, w: 0.1, h: 0.2 },
      ],
    });
    expectFraming(frameForFit(spread, { x: 0, y: 0, w: 100, h: 200 }, 'smart'), {
      dx: 0,
      dy: 75,
      dw: 100,
      dh: 50,
    });
  });

  it('smart without faces frames by the focus', () => {
    expectFraming(frameForFit(framedPhoto(300, 200, { focusX: 0 }), square, 'smart'), {
      dx: 0,
      dy: 0,
      dw: 225,
      dh: 150,
    });
  });

  it('centres a photo smaller than the cell on that axis and ignores its focus there', () => {
    expectFraming(placeImage(100, 400, { x: 10, y: 20, w: 200, h: 200 }, 1, 0, 0), {
      dx: 60,
      dy: 20,
      dw: 100,
      dh: 400,
    });
  });
});

describe('framePhoto', () => {
  // 200 × 100 in a 100 × 100 cell: cover scale 1, contain scale 0.5.
  const cell: Rect = { x: 0, y: 0, w: 100, h: 100 };

  it.each([
    [0.3, 0.5],
    [1, 1],
    [2.5, 2.5],
    [10, 4],
    [undefined, 1],
  ])('a manual photo with zoom %s is drawn at scale %f', (zoom, scale) => {
    const manual = framedPhoto(200, 100, { manual: true, zoom, fit: 'contain' });
    const framing = framePhoto(manual, cell, 'smart');
    expect(framing.dw).toBeCloseTo(200 * scale, 9);
    expect(framing.dh).toBeCloseTo(100 * scale, 9);
  });

  it('uses the photo’s own fit before the project’s', () => {
    expectFraming(framePhoto(framedPhoto(200, 100, { fit: 'contain' }), cell, 'cover'), {
      dx: 0,
      dy: 25,
      dw: 100,
      dh: 50,
    });
    expectFraming(framePhoto(framedPhoto(200, 100), cell, 'contain'), {
      dx: 0,
      dy: 25,
      dw: 100,
      dh: 50,
    });
    expectFraming(framePhoto(framedPhoto(200, 100), cell, 'cover'), {
      dx: -50,
      dy: 0,
      dw: 200,
      dh: 100,
    });
  });
});

describe('focusForFit', () => {
  const faces: FaceBox[] = [{ x: 0.4, y: 0.4, w: 0.2, h: 0.2 }];

  it.each<[string, Partial<FramedPhoto>, string, number, number]>([
    ['contain ignores the stored focus', { focusX: 0.2, focusY: 0.8 }, 'contain', 0.5, 0.5],
    ['smart without faces is the middle', { focusX: 0.2, focusY: 0.8 }, 'smart', 0.5, 0.5],
    ['cover is the stored focus', { focusX: 0.2, focusY: 0.8 }, 'cover', 0.2, 0.8],
    ['smart with faces is the faces’ centre', { faces }, 'smart', 0.5, 0.47],
    [
      'the photo’s own fit wins',
      { fit: 'cover', focusX: 0.3, focusY: 0.6, faces },
      'smart',
      0.3,
      0.6,
    ],
  ])('%s', (_, extra, projectFit, x, y) => {
    const point = focusForFit(framedPhoto(300, 200, extra), projectFit);
    expect(point.x).toBeCloseTo(x, 12);
    expect(point.y).toBeCloseTo(y, 12);
  });
});

/** The coverage rule written out with the plain framing functions. */
function coverageByTheRule(p: FramedPhoto, cell: Rect): number {
  if (p.faces.length === 0) return 1;
  const u = faceUnion(p.faces) as Rect;
  const cover = Math.max(cell.w / p.width, cell.h / p.height);
  const facefit = Math.min(cell.w / (p.width * u.w), cell.h / (p.height * u.h));
  const f = placeImage(
    p.width,
    p.height,
    cell,
    Math.min(cover, facefit),
    u.x + u.w / 2,
    u.y + u.h / 2,
  );
  let total = 0;
  let sum = 0;
  for (const face of p.faces) {
    const pad = padFace(face);
    const weight = pad.w * pad.h;
    total += weight;
    const left = f.dx + pad.x * f.dw;
    const top = f.dy + pad.y * f.dh;
    const right = f.dx + (pad.x + pad.w) * f.dw;
    const bottom = f.dy + (pad.y + pad.h) * f.dh;
    const visibleW = Math.max(0, Math.min(cell.x + cell.w, right) - Math.max(cell.x, left));
    const visibleH = Math.max(0, Math.min(cell.y + cell.h, bottom) - Math.max(cell.y, top));
    const area = pad.w * f.dw * (pad.h * f.dh);
    if (area !== 0) sum += weight * ((visibleW * visibleH) / area);
  }
  return total === 0 ? 1 : sum / total;
}

function randomPhoto(random: () => number): FramedPhoto {
  const faces = Array.from({ length: Math.floor(random() * 6) }, () => {
    const w = 0.02 + random() * 0.3;
    const h = 0.02 + random() * 0.3;
    return { x: random() * (1 - w), y: random() * (1 - h), w, h };
  });
  return framedPhoto(200 + Math.floor(random() * 6000), 200 + Math.floor(random() * 6000), {
    faces,
  });
}

function randomCell(random: () => number): Rect {
  return { x: random() * 3000, y: random() * 3000, w: 5 + random() * 900, h: 5 + random() * 900 };
}

describe('faceCoverage', () => {
  it('is 1 for a photo without faces', () => {
    expect(faceCoverage(framedPhoto(300, 200), { x: 0, y: 0, w: 10, h: 500 })).toBe(1);
  });

  it('is 1 up to rounding for photos with faces in cells of positive size, whatever the fit', () => {
    const random = mulberry32(11);
    for (let i = 0; i < 2000; i++) {
      const p = { ...randomPhoto(random), fit: 'contain' };
      expect(faceCoverage(p, randomCell(random))).toBeCloseTo(1, 9);
    }
  });

  it('gives bit for bit the value of the coverage rule', () => {
    const random = mulberry32(12);
    for (let i = 0; i < 5000; i++) {
      const p = randomPhoto(random);
      const cell = randomCell(random);
      expect(faceCoverage(p, cell)).toBe(coverageByTheRule(p, cell));
    }
  });
});

describe('aspectPenalty', () => {
  it('is ln 4 for a 2:1 photo in a 1:2 cell and the other way round', () => {
    expect(aspectPenalty(framedPhoto(200, 100), { x: 0, y: 0, w: 50, h: 100 })).toBeCloseTo(
      Math.log(4),
      12,
    );
    expect(aspectPenalty(framedPhoto(100, 200), { x: 0, y: 0, w: 100, h: 50 })).toBeCloseTo(
      Math.log(4),
      12,
    );
  });

  it('is 0 for the same shape', () => {
    expect(aspectPenalty(framedPhoto(300, 200), { x: 5, y: 5, w: 600, h: 400 })).toBe(0);
  });
});
