import type { Random } from './random';
import type { BandName, Cell, LayoutNode, LayoutPanel, LayoutPlan, Rect } from './types';

export type Bands = Record<Exclude<BandName, 'full'>, Rect>;

const BAND_ORDER = ['top', 'bottom', 'left', 'right'] as const;

/** Bands thinner than this share of the inner rectangle get no photos. */
const MIN_BAND_SHARE = 0.02;

/** A stored plan claiming more slots than this is treated as damaged. */
const MAX_SLOTS = 1 << 20;

/**
 * Random slicing tree of `count` leaves numbered 0..count-1 depth-first.
 * Each split draws once, before its subtrees, and `a` is built entirely
 * before `b`: a tree of k leaves consumes exactly k - 1 draws in pre-order.
 */
export function buildSlicingTree(
  count: number,
  width: number,
  height: number,
  random: Random,
): LayoutNode {
  let nextSlot = 0;
  const build = (k: number, w: number, h: number): LayoutNode => {
    if (!(k > 1)) return { kind: 'leaf', slot: nextSlot++ };
    const r = random();
    const jitter = (r - 0.5) * (k / 2.5);
    const kA = Math.min(k - 1, Math.max(1, Math.round(k / 2 + jitter)));
    const ratio = kA / k;
    if (w >= h) {
      const a = build(kA, w * ratio, h);
      const b = build(k - kA, w * (1 - ratio), h);
      return { kind: 'split', orient: 'row', ratio, a, b };
    }
    const a = build(kA, w, h * ratio);
    const b = build(k - kA, w, h * (1 - ratio));
    return { kind: 'split', orient: 'col', ratio, a, b };
  };
  return build(count, width, height);
}

/**
 * Writes every leaf's rectangle into `slots` at its slot number, `a` before `b`.
 * Trees may come from files, so it walks with its own stack and ignores
 * anything malformed: unknown nodes, slots outside the list; a ratio outside
 * 0..1 is clamped and a missing one taken as an even cut.
 */
export function layoutTree(node: LayoutNode, region: Rect, spacing: number, slots: Cell[]): void {
  const nodes: unknown[] = [node];
  const regions: Rect[] = [region];
  while (nodes.length > 0) {
    const current = nodes.pop();
    const area = regions.pop() as Rect;
    if (typeof current !== 'object' || current === null) continue;
    const n = current as Record<string, unknown>;
    if (n.kind === 'leaf') {
      const slot = n.slot;
      if (typeof slot === 'number' && Number.isInteger(slot) && slot >= 0 && slot < slots.length) {
        slots[slot] = { x: area.x, y: area.y, w: area.w, h: area.h };
      }
      continue;
    }
    if (n.kind !== 'split' || (n.orient !== 'row' && n.orient !== 'col')) continue;
    const ratio = storedRatio(n.ratio);
    let a: Rect;
    let b: Rect;
    if (n.orient === 'row') {
      const length = Math.max(0, area.w - spacing);
      const wA = length * ratio;
      a = { x: area.x, y: area.y, w: wA, h: area.h };
      b = { x: area.x + wA + spacing, y: area.y, w: length - wA, h: area.h };
    } else {
      const length = Math.max(0, area.h - spacing);
      const hA = length * ratio;
      a = { x: area.x, y: area.y, w: area.w, h: hA };
      b = { x: area.x, y: area.y + hA + spacing, w: area.w, h: length - hA };
    }
    // Pushed b first so that a, and all of a's subtree, comes off the stack first.
    nodes.push(n.b, n.a);
    regions.push(b, a);
  }
}

function storedRatio(ratio: unknown): number {
  if (typeof ratio !== 'number' || !Number.isFinite(ratio)) return 0.5;
  return Math.min(1, Math.max(0, ratio));
}

/** Renumbers the leaves from `first` depth-first, `a` before `b`; returns the next free number. */
export function renumberSlots(node: LayoutNode, first: number): number {
  if (node.kind === 'leaf') {
    node.slot = first;
    return first + 1;
  }
  return renumberSlots(node.b, renumberSlots(node.a, first));
}

/** The largest rectangle of `aspect` inside a box of scale × the region's size, centred in the region. */
export function centreRect(region: Rect, aspect: number, scale: number): Rect {
  const bw = scale * region.w;
  const bh = scale * region.h;
  let w: number;
  let h: number;
  if (aspect > bw / bh) {
    w = bw;
    h = bw / aspect;
  } else {
    h = bh;
    w = bh * aspect;
  }
  return { x: region.x + (region.w - w) / 2, y: region.y + (region.h - h) / 2, w, h };
}

/** The four bands around the centre, each one spacing gap away from it. */
export function bandsAround(region: Rect, centre: Rect, spacing: number): Bands {
  const { x, y, w, h } = region;
  const { x: cx, y: cy, w: cw, h: ch } = centre;
  const s = spacing;
  return {
    top: { x, y, w, h: Math.max(0, cy - s - y) },
    bottom: { x, y: cy + ch + s, w, h: Math.max(0, y + h - (cy + ch + s)) },
    left: { x, y: cy, w: Math.max(0, cx - s - x), h: ch },
    right: { x: cx + cw + s, y: cy, w: Math.max(0, x + w - (cx + cw + s)), h: ch },
  };
}

/** Shares `total` among the weights by largest remainder; equal remainders favour the earlier weight. */
export function apportionSlots(total: number, weights: readonly number[]): number[] {
  const counts = weights.map(() => 0);
  let sum = 0;
  for (const weight of weights) sum += weight;
  if (!(sum > 0) || !(total > 0) || weights.length === 0) return counts;
  const remainders: { fraction: number; index: number }[] = [];
  let assigned = 0;
  weights.forEach((weight, index) => {
    const q = (total * weight) / sum;
    const whole = Math.floor(q);
    counts[index] = whole;
    remainders.push({ fraction: q - whole, index });
    assigned += whole;
  });
  remainders.sort((p, q) => q.fraction - p.fraction); // stable: ties keep index order
  for (let handed = 0; handed < total - assigned; handed++) {
    counts[remainders[handed % remainders.length].index]++;
  }
  return counts;
}

export function makePlainPlan(count: number, inner: Rect, random: Random): LayoutPlan {
  return {
    panels: [{ tree: buildSlicingTree(count, inner.w, inner.h, random), band: 'full' }],
    centerpiece: null,
    centerpieceSlot: -1,
    slotCount: count,
  };
}

/**
 * A centre rectangle of fixed aspect with slicing trees in the bands around it.
 * Photos are shared among the bands by area; one generator serves all bands in
 * the order top, bottom, left, right.
 */
export function makeCenterpiecePlan(
  count: number,
  aspect: number,
  centerScale: number,
  inner: Rect,
  spacing: number,
  random: Random,
): LayoutPlan {
  const panels: LayoutPanel[] = [];
  let next = 0;
  for (const { name, band, share } of bandShares(count, aspect, centerScale, inner, spacing)) {
    const tree = buildSlicingTree(share, band.w, band.h, random);
    next = renumberSlots(tree, next);
    panels.push({ tree, band: name });
  }
  return { panels, centerpiece: { aspect }, centerpieceSlot: next, slotCount: next + 1 };
}

export interface BandShare {
  name: Exclude<BandName, 'full'>;
  band: Rect;
  share: number;
}

/**
 * The bands around the centre that take photos, in the order top, bottom,
 * left, right, each with its share of `count` by area. Only bands of positive
 * size take part, which the 2 % test already guarantees unless the inner
 * rectangle itself has no room (then band sizes can be zero or negative and
 * no weight makes sense).
 */
export function bandShares(
  count: number,
  aspect: number,
  centerScale: number,
  inner: Rect,
  spacing: number,
): BandShare[] {
  const centre = centreRect(inner, aspect, centerScale);
  const bands = bandsAround(inner, centre, spacing);
  const kept = BAND_ORDER.filter((name) => {
    const band = bands[name];
    return (
      band.w > MIN_BAND_SHARE * inner.w &&
      band.h > MIN_BAND_SHARE * inner.h &&
      band.w > 0 &&
      band.h > 0
    );
  });
  const shares = apportionSlots(
    count,
    kept.map((name) => bands[name].w * bands[name].h),
  );
  return kept
    .map((name, i) => ({ name, band: bands[name], share: shares[i] }))
    .filter(({ share }) => share > 0);
}

/**
 * One rectangle per slot for the given geometry (null where none results).
 * Stored plans are used as they are; damaged parts leave their slots empty
 * instead of failing: a panel naming a band the plan's kind lacks, leaves
 * outside the slot list, an unusable slot count (nothing at all) or centre
 * aspect (taken as square).
 */
export function planRects(
  plan: LayoutPlan,
  inner: Rect,
  spacing: number,
  centerScale: number,
): Cell[] {
  const stored = plan as unknown as Record<string, unknown>;
  const slotCount = stored.slotCount;
  const length =
    typeof slotCount === 'number' &&
    Number.isInteger(slotCount) &&
    slotCount >= 0 &&
    slotCount <= MAX_SLOTS
      ? slotCount
      : 0;
  const slots: Cell[] = new Array<Cell>(length).fill(null);

  const regions = new Map<unknown, Rect>();
  let centre: Rect | null = null;
  const centerpiece = stored.centerpiece;
  if (typeof centerpiece === 'object' && centerpiece !== null) {
    const aspect = (centerpiece as Record<string, unknown>).aspect;
    const usable = typeof aspect === 'number' && Number.isFinite(aspect) && aspect > 0;
    centre = centreRect(inner, usable ? aspect : 1, centerScale);
    const bands = bandsAround(inner, centre, spacing);
    for (const name of BAND_ORDER) regions.set(name, bands[name]);
  } else {
    regions.set('full', inner);
  }

  const panels = Array.isArray(stored.panels) ? (stored.panels as unknown[]) : [];
  for (const panel of panels) {
    if (typeof panel !== 'object' || panel === null) continue;
    const { tree, band } = panel as Record<string, unknown>;
    const region = regions.get(band);
    if (region !== undefined) layoutTree(tree as LayoutNode, region, spacing, slots);
  }

  const centreSlot = stored.centerpieceSlot;
  if (centre !== null && typeof centreSlot === 'number' && Number.isInteger(centreSlot)) {
    if (centreSlot >= 0 && centreSlot < slots.length) slots[centreSlot] = centre;
  }
  return slots;
}
