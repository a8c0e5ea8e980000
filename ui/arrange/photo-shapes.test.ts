import { describe, expect, it } from 'vitest';
import { arrange } from './arrange';
import { cropShare } from './photo-fit-cost';
import { planRects } from './plan';
import { mulberry32 } from './random';
import { A4_INNER, arrangeInput, photo } from './test-fixtures';
import type { ArrangeInput, ArrangePhoto, ArrangeResult, LayoutNode, Rect } from './types';

/** Phone-like photos: mostly 4:3 either way up, some 16:9 and square, some group photos. */
function phonePhotos(count: number, seed: number): ArrangePhoto[] {
  const random = mulberry32(seed);
  return Array.from({ length: count }, (_, i) => {
    const r = random();
    const [width, height] =
      r < 0.5 ? [4032, 3024] : r < 0.75 ? [3024, 4032] : r < 0.875 ? [1920, 1080] : [3000, 3000];
    const faces =
      random() < 0.2 ? [0.15, 0.35, 0.55, 0.72].map((x) => ({ x, y: 0.35, w: 0.12, h: 0.16 })) : [];
    return photo(`p${i}`, width, height, { faces });
  });
}

const A4_LANDSCAPE: Rect = { x: 59, y: 59, w: 3390, h: 2362 };
const SQUARE: Rect = { x: 59, y: 59, w: 3425, h: 3425 };

const shaped = (photos: ArrangePhoto[], extra: Partial<ArrangeInput>): ArrangeInput =>
  arrangeInput(photos, {
    candidates: 6,
    spacing: 35,
    inner: A4_INNER,
    ...extra,
    cellShapes: 'photo',
  });

function run(input: ArrangeInput): { result: ArrangeResult; cells: Rect[] } {
  const result = arrange(input) as ArrangeResult;
  const cells = planRects(result.plan, input.inner, input.spacing, input.centerScale) as Rect[];
  return { result, cells };
}

function expectEveryPhotoOnce(result: ArrangeResult, photos: ArrangePhoto[]): void {
  const placed = result.assignment.filter((id): id is string => id !== null && id !== '');
  expect([...placed].sort()).toEqual(photos.map((p) => p.id).sort());
}

/**
 * Every side of every band cell lies on its region's border or faces another
 * cell exactly one gap away: the cells fill the region edge to edge.
 */
function expectFilledWithGaps(cells: Rect[], region: Rect, spacing: number): void {
  const near = (a: number, b: number) => Math.abs(a - b) < 1e-6 * (1 + Math.abs(a));
  const overlaps = (a0: number, a1: number, b0: number, b1: number) =>
    Math.min(a1, b1) - Math.max(a0, b0) > 1e-6;
  for (const cell of cells) {
    const right = cell.x + cell.w;
    const bottom = cell.y + cell.h;
    const faces = (edge: number, side: 'left' | 'right' | 'top' | 'bottom') =>
      cells.some((other) => {
        if (other === cell) return false;
        if (side === 'left')
          return (
            near(other.x + other.w + spacing, edge) &&
            overlaps(cell.y, bottom, other.y, other.y + other.h)
          );
        if (side === 'right')
          return (
            near(other.x - spacing, edge) && overlaps(cell.y, bottom, other.y, other.y + other.h)
          );
        if (side === 'top')
          return (
            near(other.y + other.h + spacing, edge) &&
            overlaps(cell.x, right, other.x, other.x + other.w)
          );
        return near(other.y - spacing, edge) && overlaps(cell.x, right, other.x, other.x + other.w);
      });
    expect(near(cell.x, region.x) || faces(cell.x, 'left')).toBe(true);
    expect(near(right, region.x + region.w) || faces(right, 'right')).toBe(true);
    expect(near(cell.y, region.y) || faces(cell.y, 'top')).toBe(true);
    expect(near(bottom, region.y + region.h) || faces(bottom, 'bottom')).toBe(true);
  }
}

describe('arrange with cells shaped like their photos', () => {
  const cases: [string, number, Rect, Partial<ArrangeInput>][] = [
    ['12 photos on A4', 12, A4_INNER, {}],
    ['60 photos on A4 landscape', 60, A4_LANDSCAPE, {}],
    ['120 photos on a square page', 120, SQUARE, { seed: 7 }],
    ['40 photos without spacing', 40, A4_INNER, { spacing: 0 }],
    [
      '40 photos sorted by colour',
      40,
      A4_LANDSCAPE,
      { colourSort: { enabled: true, axis: 'vertical' } },
    ],
    ['30 photos with two locked', 30, SQUARE, { lockedIds: ['p3', 'p8'] }],
  ];

  it.each(cases)(
    '%s: every photo once, cells filling the page, almost nothing cropped',
    (_, count, inner, extra) => {
      const photos = phonePhotos(count, count);
      const lockedCentres = (extra.lockedIds ?? []).map((id, i) => ({
        id,
        x: 300 + 2000 * i,
        y: 900,
      }));
      const input = shaped(photos, { inner, lockedCentres, ...extra });
      const { result, cells } = run(input);
      expect(result.plan.slotCount).toBe(count);
      expectEveryPhotoOnce(result, photos);
      expect(cells.every((cell) => cell.w > 0 && cell.h > 0)).toBe(true);
      expectFilledWithGaps(cells, inner, input.spacing);
      const byId = new Map(photos.map((p) => [p.id, p]));
      const crops = cells.map((cell, slot) =>
        cropShare(byId.get(result.assignment[slot] as string) as ArrangePhoto, cell),
      );
      expect(Math.max(...crops)).toBeLessThan(0.15);
      expect(crops.reduce((sum, crop) => sum + crop, 0) / crops.length).toBeLessThan(0.03);
    },
  );

  it.each<[string, ArrangePhoto | null]>([
    ['a centre photo', null],
    ['a text box', photo('box-stand-in')],
  ])('with %s fills every band and keeps the centre’s shape', (_, standIn) => {
    const photos = phonePhotos(24, 5);
    const centerpiece =
      standIn === null ? { aspect: 4 / 3, photoId: photos[0].id } : { aspect: 2, photoId: null };
    const input = shaped(photos, { centerpiece, inner: A4_LANDSCAPE });
    const { result, cells } = run(input);
    const centre = cells[result.plan.centerpieceSlot];
    expect(centre.w / centre.h).toBeCloseTo(centerpiece.aspect, 9);
    expect(result.assignment[result.plan.centerpieceSlot]).toBe(centerpiece.photoId ?? '');
    expectEveryPhotoOnce(result, photos);
    const bandCells = cells.slice(0, result.plan.centerpieceSlot);
    const byId = new Map(photos.map((p) => [p.id, p]));
    bandCells.forEach((cell, slot) => {
      expect(cell.w > 0 && cell.h > 0).toBe(true);
      expect(
        cropShare(byId.get(result.assignment[slot] as string) as ArrangePhoto, cell),
      ).toBeLessThan(0.25);
    });
  });

  it('fills the small bands beside a centre photo on a landscape page with photos of their shape', () => {
    // Eleven photos leave the bands left and right of the centre one or two each; only some
    // photos, or some groups of them, come near those bands' shape.
    const sizes = [
      [4032, 3024],
      [3024, 4032],
      [1920, 1080],
      [4032, 3024],
      [1920, 1080],
      [3000, 3000],
      [4032, 3024],
      [3024, 4032],
      [4032, 3024],
      [3024, 4032],
      [4032, 3024],
      [4032, 3024],
    ];
    const photos = sizes.map(([w, h], i) => photo(`p${i}`, w, h));
    const centerpiece = { aspect: 4 / 3, photoId: photos[0].id };
    for (const seed of [1, 2, 3, 22]) {
      const input = shaped(photos, { seed, inner: A4_LANDSCAPE, centerpiece, candidates: 18 });
      const { result, cells } = run(input);
      const byId = new Map(photos.map((p) => [p.id, p]));
      cells.slice(0, result.plan.centerpieceSlot).forEach((cell, slot) => {
        const shown = byId.get(result.assignment[slot] as string) as ArrangePhoto;
        const off = cell.w / cell.h / (shown.width / shown.height);
        expect(Math.max(off, 1 / off), `seed ${seed}`).toBeLessThan(1.15);
      });
    }
  });

  it.each<[string, number, number, Rect]>([
    ['14 photos on A4', 14, 8, A4_INNER],
    ['14 other photos on A4', 14, 32, A4_INNER],
    ['13 photos on A4', 13, 8, A4_INNER],
    ['15 photos on A4', 15, 8, A4_INNER],
    ['16 photos on A4', 16, 9, A4_INNER],
    ['15 photos on a square page', 15, 8, SQUARE],
  ])(
    '%s around a centre photo: bands that need particular photos get them',
    (_, count, photoSeed, inner) => {
      // The near-square bands beside the centre fit no single photo of these sets, only a few
      // together (two 4:3 above two 3:4, say).
      const photos = phonePhotos(count, photoSeed);
      const centerpiece = { aspect: photos[0].width / photos[0].height, photoId: photos[0].id };
      const byId = new Map(photos.map((p) => [p.id, p]));
      for (const seed of [1, 2]) {
        const input = shaped(photos, { seed, inner, centerpiece, candidates: 18 });
        const { result, cells } = run(input);
        expectEveryPhotoOnce(result, photos);
        cells.slice(0, result.plan.centerpieceSlot).forEach((cell, slot) => {
          const shown = byId.get(result.assignment[slot] as string) as ArrangePhoto;
          const off = cell.w / cell.h / (shown.width / shown.height);
          expect(Math.max(off, 1 / off), `seed ${seed}`).toBeLessThan(1.15);
        });
      }
    },
  );

  it('keeps a locked photo in the cell of its shape nearest to where it was', () => {
    const photos = phonePhotos(40, 3);
    const locked = photos.find(
      (p) => p.width > p.height && p.width / p.height < 1.5,
    ) as ArrangePhoto;
    const before = { x: A4_INNER.x + A4_INNER.w - 10, y: A4_INNER.y + A4_INNER.h - 10 };
    const input = shaped(photos, {
      lockedIds: [locked.id],
      lockedCentres: [{ id: locked.id, ...before }],
    });
    const { result, cells } = run(input);
    const aspect = locked.width / locked.height;
    const byId = new Map(photos.map((p) => [p.id, p]));
    const distance = (cell: Rect) =>
      Math.hypot(cell.x + cell.w / 2 - before.x, cell.y + cell.h / 2 - before.y);
    const sameShape = cells.filter((_, slot) => {
      const shown = byId.get(result.assignment[slot] as string) as ArrangePhoto;
      return shown.width / shown.height === aspect;
    });
    const nearest = Math.min(...sameShape.map(distance));
    expect(distance(cells[result.assignment.indexOf(locked.id)])).toBe(nearest);
  });

  it('puts photos of one shape in key order along the axis', () => {
    const photos = phonePhotos(50, 9);
    const colourKeys = Object.fromEntries(photos.map((p, i) => [p.id, (i * 17) % 23]));
    for (const axis of ['horizontal', 'vertical'] as const) {
      const input = shaped(photos, { colourKeys, colourSort: { enabled: true, axis } });
      const { result, cells } = run(input);
      const byId = new Map(photos.map((p) => [p.id, p]));
      const shapes = new Map<number, { along: number[]; key: number }[]>();
      cells.forEach((cell, slot) => {
        const shown = byId.get(result.assignment[slot] as string) as ArrangePhoto;
        const centre = [cell.x + cell.w / 2, cell.y + cell.h / 2];
        const along = axis === 'horizontal' ? centre : [centre[1], centre[0]];
        const list = shapes.get(shown.width / shown.height) ?? [];
        list.push({ along, key: colourKeys[shown.id] });
        shapes.set(shown.width / shown.height, list);
      });
      for (const list of shapes.values()) {
        list.sort((p, q) => p.along[0] - q.along[0] || p.along[1] - q.along[1]);
        const keys = list.map((item) => item.key);
        expect(keys).toEqual([...keys].sort((p, q) => p - q));
      }
    }
  });

  it('gives a different layout for another seed and the same for the same seed', () => {
    const photos = phonePhotos(30, 1);
    const first = arrange(shaped(photos, { seed: 1 }));
    expect(arrange(shaped(photos, { seed: 1 }))).toEqual(first);
    expect(arrange(shaped(photos, { seed: 2 }))?.plan).not.toEqual(first?.plan);
  });
});

describe('fair cell sizes with cells shaped like their photos', () => {
  /** A group photo in `share` of the photos, by a fixed pattern so that the case stays small. */
  const withFaces = (photos: ArrangePhoto[], share: number): ArrangePhoto[] =>
    photos.map((p, i) =>
      (i * share) % 1 < share - 1e-9
        ? { ...p, faces: [0.2, 0.4, 0.6].map((x) => ({ x, y: 0.3, w: 0.12, h: 0.16 })) }
        : { ...p, faces: [] },
    );
  const mean = (values: number[]): number =>
    values.reduce((sum, value) => sum + value, 0) / values.length;

  it.each<[string, number, Rect, number]>([
    ['12 photos on A4', 12, A4_INNER, 11],
    ['24 photos on a square page', 24, SQUARE, 22],
    ['40 photos on A4 landscape', 40, A4_LANDSCAPE, 11],
    ['90 photos on A4', 90, A4_INNER, 33],
    ['120 photos on A4 landscape', 120, A4_LANDSCAPE, 22],
  ])(
    '%s: every cell within a third and three times the median, people at least as large',
    (_, count, inner, seed) => {
      const photos = withFaces(phonePhotos(count, seed * 7), 0.3);
      const input = shaped(photos, { inner, seed });
      const { result, cells } = run(input);
      const byId = new Map(photos.map((p) => [p.id, p]));
      const placed = cells.map((cell, slot) => ({
        photo: byId.get(result.assignment[slot] as string) as ArrangePhoto,
        area: cell.w * cell.h,
        crop: cropShare(byId.get(result.assignment[slot] as string) as ArrangePhoto, cell),
      }));
      const areas = placed.map(({ area }) => area).sort((a, b) => a - b);
      const median = (areas[(areas.length - 1) >> 1] + areas[areas.length >> 1]) / 2;
      expect(areas[0] / median).toBeGreaterThanOrEqual(1 / 3);
      expect(areas[areas.length - 1] / median).toBeLessThanOrEqual(3);
      const people = mean(placed.filter(({ photo }) => photo.faces.length > 0).map((p) => p.area));
      const others = mean(
        placed.filter(({ photo }) => photo.faces.length === 0).map((p) => p.area),
      );
      expect(people).toBeGreaterThanOrEqual(others);
      expect(mean(placed.map(({ crop }) => crop))).toBeLessThanOrEqual(0.03);
      expect(Math.max(...placed.map(({ crop }) => crop))).toBeLessThan(1 - 1 / 1.15);
      expectFilledWithGaps(cells, inner, input.spacing);
    },
  );
});

describe('arrange with photo-shaped cells around a centre photo', () => {
  const leaves = (node: LayoutNode): number =>
    node.kind === 'leaf' ? 1 : leaves(node.a) + leaves(node.b);

  it.each<[string, number, Rect, number]>([
    ['24 photos on A4', 24, A4_INNER, 22],
    ['24 photos on a square page', 24, SQUARE, 11],
    ['40 photos on A4 landscape', 40, A4_LANDSCAPE, 33],
    ['60 photos on A4 landscape', 60, A4_LANDSCAPE, 22],
    ['90 photos on a square page', 90, SQUARE, 11],
  ])(
    '%s: each band takes a fair share, its cells on average within 1.4 × of the page’s',
    (_, count, inner, seed) => {
      const photos = phonePhotos(count, seed * 7);
      const centerpiece = { aspect: photos[0].width / photos[0].height, photoId: photos[0].id };
      const input = shaped(photos, { inner, seed, centerpiece, candidates: 18 });
      const { result, cells } = run(input);
      expectEveryPhotoOnce(result, photos);
      const bands = cellsByBand(result, cells);
      const meanCell =
        bands.reduce((sum, { area }) => sum + area, 0) /
        bands.reduce((sum, { count }) => sum + count, 0);
      for (const { band, area, count } of bands) {
        expect(area / count / meanCell, band).toBeLessThanOrEqual(1.4);
        expect(area / count / meanCell, band).toBeGreaterThanOrEqual(1 / 1.4);
      }
    },
  );

  /** Each band's photo count and the area its cells and the gaps between them cover. */
  function cellsByBand(result: ArrangeResult, cells: Rect[]) {
    let first = 0;
    return result.plan.panels.map(({ band, tree }) => {
      const count = leaves(tree);
      const own = cells.slice(first, first + count);
      first += count;
      const x = Math.min(...own.map((c) => c.x));
      const y = Math.min(...own.map((c) => c.y));
      const right = Math.max(...own.map((c) => c.x + c.w));
      const bottom = Math.max(...own.map((c) => c.y + c.h));
      return { band, count, area: (right - x) * (bottom - y) };
    });
  }
});

describe('arrange with photo-shaped cells on awkward input', () => {
  const ratiosInRange = (node: LayoutNode): boolean =>
    node.kind === 'leaf' ||
    (node.ratio > 0 && node.ratio < 1 && ratiosInRange(node.a) && ratiosInRange(node.b));

  it.each<[string, ArrangePhoto[], Rect, number]>([
    ['one photo', [photo('a', 3000, 2000)], A4_INNER, 35],
    ['two photos', [photo('a'), photo('b', 200, 300)], A4_INNER, 35],
    ['three photos', [photo('a'), photo('b'), photo('c', 100, 100)], SQUARE, 35],
    [
      '10:1 panoramas',
      phonePhotos(8, 2).concat([photo('x', 10000, 1000), photo('y', 12000, 1000)]),
      A4_INNER,
      35,
    ],
    ['a strip 1 × 20 cm', phonePhotos(20, 4), { x: 0, y: 0, w: 118, h: 2362 }, 35],
    ['spacing wider than the page', phonePhotos(20, 6), { x: 59, y: 59, w: 400, h: 300 }, 5000],
    ['margins past the middle', phonePhotos(20, 8), { x: 1300, y: 1800, w: -120, h: -90 }, 35],
  ])(
    '%s: a well-formed plan, each photo once where bands have room',
    (_, photos, inner, spacing) => {
      for (const centerpiece of [null, { aspect: 1.5, photoId: null }]) {
        const input = shaped(photos, { inner, spacing, centerpiece });
        const result = arrange(input) as ArrangeResult;
        // Around a centre, a page where no band has room shows the centre alone, as varied plans do.
        if (centerpiece !== null && result.plan.panels.length === 0)
          expect(result.assignment).toEqual(['']);
        else expectEveryPhotoOnce(result, photos);
        expect(result.plan.panels.every((panel) => ratiosInRange(panel.tree))).toBe(true);
        const cells = planRects(result.plan, inner, spacing, input.centerScale);
        result.assignment.forEach((id, slot) => {
          if (id !== null) expect(cells[slot]).not.toBeNull();
        });
      }
    },
  );
});
