import { balanceAreas } from './area-balance';
import { fitLeaf, fitToRegion, leafCount, toLayoutNode, type FitNode } from './fitted-tree';
import { boundingBox, slotsOf } from './plan-parts';
import { apportionSlots, planRects } from './plan';
import { buildPhotoTree, improveShapes } from './photo-tree';
import { shuffledOrder, type Random } from './random';
import { SMALL_BAND, SmallBandCatalog } from './small-band';
import type { ArrangeInput, ArrangePhoto, LayoutNode, LayoutPlan, Rect } from './types';

// With cells shaped like their photos, a locked photo keeps its cell's very rectangle through a
// new arrangement: the splits above locked cells are kept from the layout shown, and every part
// of the plan without a locked photo is filled afresh with the other photos.

/**
 * A locked cell still this close to its photo's shape (as a factor) on the page as it is now is
 * kept; a page of another shape stretches it further, and the locks then follow their centres.
 */
const KEPT_SHAPE = 1.15;

/** A part of the kept plan to fill afresh, the rectangle it fills and the tree built for it. */
interface FreePart {
  node: LayoutNode;
  rect: Rect;
  items: number[];
  tree: FitNode | null;
}

/**
 * The plan and assignment of one candidate that keeps the locked photos' cells of
 * `input.lockedLayout`, the free parts filled with the other photos (`others` indices, in
 * random order, small parts' photos chosen by shape when `byShape`); null when there is nothing to keep, the page's shape no longer suits the kept
 * cells, or there are fewer free photos than free parts.
 */
export function keptLockLayout(
  input: ArrangeInput,
  others: readonly ArrangePhoto[],
  aspects: readonly number[],
  targets: readonly number[],
  bounds: readonly { low: number; high: number }[],
  byShape: boolean,
  random: Random,
): { plan: LayoutPlan; ids: string[] } | null {
  const kept = input.lockedLayout;
  if (kept === undefined) return null;
  const { plan, assignment } = kept;
  const centred = input.centerpiece !== null;
  if (centred !== (plan.centerpiece !== null)) return null;
  if (centred && plan.centerpiece?.aspect !== input.centerpiece?.aspect) return null;
  const { inner, spacing, centerScale } = input;
  const cells = planRects(plan, inner, spacing, centerScale);
  const indexOf = new Map(others.map((photo, i) => [photo.id, i]));
  const locked = new Set(input.lockedIds.filter((id) => indexOf.has(id)));
  const lockedSlots = new Set<number>();
  assignment.forEach((id, slot) => {
    if (typeof id !== 'string' || !locked.has(id) || slot === plan.centerpieceSlot) return;
    const cell = cells[slot];
    const photo = others[indexOf.get(id) as number];
    if (cell === null || !(cell.w > 0 && cell.h > 0)) return;
    const off = cell.w / cell.h / (photo.width / photo.height);
    if (Math.max(off, 1 / off) <= KEPT_SHAPE) lockedSlots.add(slot);
  });
  if (lockedSlots.size === 0 || lockedSlots.size < locked.size) return null;

  const parts: FreePart[] = [];
  const collect = (node: LayoutNode): void => {
    const slots = slotsOf(node);
    if (!slots.some((slot) => lockedSlots.has(slot))) {
      const rect = boundingBox(slots.map((slot) => cells[slot]));
      if (rect !== null) parts.push({ node, rect, items: [], tree: null });
      return;
    }
    if (node.kind === 'split') {
      collect(node.a);
      collect(node.b);
    }
  };
  for (const panel of plan.panels) collect(panel.tree);
  const lockedIndices = new Set([...locked].map((id) => indexOf.get(id) as number));
  const unlocked = others.map((_, i) => i).filter((i) => !lockedIndices.has(i));
  const free = shuffledOrder(unlocked.length, random).map((i) => unlocked[i]);
  if (free.length < parts.length) return null;

  // Small parts may take the photos whose shapes fill them best (`byShape`); the others share
  // the rest by area.
  const planned = apportionSlots(
    free.length,
    parts.map(({ rect }) => rect.w * rect.h),
  );
  const pool = [...free];
  if (byShape) {
    const catalog = new SmallBandCatalog(aspects, spacing);
    const bySize = parts.map((_, i) => i).sort((i, j) => planned[i] - planned[j] || i - j);
    bySize.forEach((i, done) => {
      if (planned[i] > SMALL_BAND) return;
      const most = Math.min(SMALL_BAND, pool.length - (parts.length - done - 1));
      const pick = most < 1 ? null : catalog.pick(pool, parts[i].rect, planned[i], most, random);
      if (pick === null) return;
      parts[i].items = pick.items;
      parts[i].tree = pick.tree;
    });
  }
  const open = parts.filter((part) => part.tree === null);
  if (pool.length < open.length) return null;
  const counts = apportionSlots(
    pool.length,
    open.map(({ rect }) => rect.w * rect.h),
  );
  // Every part keeps at least one photo, taken from the fullest.
  counts.forEach((count, i) => {
    if (count > 0) return;
    const fullest = counts.indexOf(Math.max(...counts));
    counts[fullest]--;
    counts[i]++;
  });
  let next = 0;
  open.forEach((part, i) => {
    part.items = pool.slice(next, next + counts[i]);
    next += counts[i];
    part.tree =
      part.items.length === 1
        ? fitLeaf(part.items[0], aspects[part.items[0]])
        : buildPhotoTree(part.items, aspects, targets, part.rect.w, part.rect.h, spacing, random);
  });
  const trees = parts.map((part) => ({
    root: part.tree as FitNode,
    width: part.rect.w,
    height: part.rect.h,
  }));
  improveShapes(trees, spacing, (_, count) => Math.floor(random() * count));
  for (const part of parts) {
    const tree = part.tree as FitNode;
    if (leafCount(tree) > SMALL_BAND) {
      balanceAreas([{ tree, room: { w: part.rect.w, h: part.rect.h, spacing } }], targets, random);
    }
    fitToRegion(tree, part.rect.w, part.rect.h, spacing, (leaf) => bounds[leaf.photo]);
  }

  // The kept splits with the new parts in place, slots numbered anew depth-first.
  const ids: string[] = [];
  const compose = (node: LayoutNode): LayoutNode => {
    const part = parts.find((candidate) => candidate.node === node);
    if (part !== undefined) {
      return toLayoutNode(part.tree as FitNode, part.rect.w, part.rect.h, spacing, (leaf) => {
        ids.push(others[leaf.photo].id);
        return ids.length - 1;
      });
    }
    if (node.kind === 'leaf') {
      ids.push(assignment[node.slot] as string);
      return { kind: 'leaf', slot: ids.length - 1 };
    }
    return { ...node, a: compose(node.a), b: compose(node.b) };
  };
  const panels = plan.panels.map((panel) => ({ ...panel, tree: compose(panel.tree) }));
  const slotCount = ids.length + (centred ? 1 : 0);
  return {
    plan: {
      panels,
      centerpiece: plan.centerpiece,
      centerpieceSlot: centred ? ids.length : -1,
      slotCount,
    },
    ids,
  };
}
