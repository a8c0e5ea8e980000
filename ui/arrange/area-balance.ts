import {
  heightAt,
  leavesOf,
  splitsBottomUp,
  updateFrom,
  widthAt,
  type FitLeaf,
  type FitNode,
  type FitSplit,
} from './fitted-tree';
import { shapeError, swapPhotos } from './photo-tree';
import type { Random } from './random';

// Photo-shaped cells leave the tree's form as the only say over their sizes: a photo set beside a
// tall stack of others gets a stamp-sized cell. Each photo is given a target area (photos with
// faces more), and trades of photos between leaves and turns of splits (side by side ↔ stacked)
// bring the cells' areas closer to their targets while the tree keeps its region's shape.

/** A photo with faces aims at this many times the area of one without: people first. */
export const PEOPLE_AREA = 1.25;

/** Trades, exchanges and turns tried per leaf. */
const MOVES_PER_LEAF = 40;
/** At most this many in all: a large tree is evened enough well before. */
const MOST_MOVES = 6000;

/** A tree may stray this far from its region's shape (|ln| of the width ratio) to even its cells. */
const SHAPE_SLACK = 0.006;

/** Cells further than this factor from their share of the area weigh much more. */
const FAR_FACTOR = 1.7;
const FAR_WEIGHT = 20;

/** Each photo's target area, relative: 1, or `PEOPLE_AREA` for photos with faces. */
export function areaTargets(faceCounts: readonly number[]): number[] {
  return faceCounts.map((count) => (count > 0 ? PEOPLE_AREA : 1));
}

/** Calls `take` with each leaf and its cell's area, depth-first, the tree laid out in w × h. */
export function forEachLeafArea(
  root: FitNode,
  width: number,
  height: number,
  spacing: number,
  take: (leaf: FitLeaf, area: number) => void,
): void {
  const visit = (node: FitNode, w: number, h: number): void => {
    if (node.kind === 'leaf') {
      take(node, Math.max(0, w) * Math.max(0, h));
      return;
    }
    const { a, b, orient } = node;
    const sizeA = orient === 'row' ? widthAt(a, h) : heightAt(a, w);
    const sizeB = orient === 'row' ? widthAt(b, h) : heightAt(b, w);
    const share = sizeA > 0 && sizeB > 0 ? sizeA / (sizeA + sizeB) : 0.5;
    const length = Math.max(0, (orient === 'row' ? w : h) - spacing);
    if (orient === 'row') {
      visit(a, length * share, h);
      visit(b, length * (1 - share), h);
    } else {
      visit(a, w, length * share);
      visit(b, w, length * (1 - share));
    }
  };
  visit(root, width, height);
}

/**
 * How unevenly the cells meet their targets: the spread of `logs` (each cell's log(area /
 * target)) about their mean, cells far off weighing more. Scale-free, so a region's own size
 * does not count.
 */
export function areaUnevenness(logs: ArrayLike<number>): number {
  const count = logs.length;
  if (count < 2) return 0;
  let mean = 0;
  for (let i = 0; i < count; i++) mean += logs[i];
  mean /= count;
  const far = Math.log(FAR_FACTOR);
  let total = 0;
  for (let i = 0; i < count; i++) {
    const off = Math.abs(logs[i] - mean);
    total += off * off + FAR_WEIGHT * Math.max(0, off - far) ** 2;
  }
  return total / count;
}

/** A tree and the room it fills. */
export interface BalancedRegion {
  tree: FitNode;
  room: { w: number; h: number; spacing: number };
}

/**
 * Trades photos between leaves, exchanges subtrees (within a tree or between trees) and turns
 * splits while that evens the cells' areas over all regions against `targets` (by photo index)
 * and every tree stays within `SHAPE_SLACK` of its region's shape, or as close as it was.
 * Changes the trees in place; deterministic for one random sequence.
 */
export function balanceAreas(
  regions: readonly BalancedRegion[],
  targets: readonly number[],
  random: Random,
): void {
  const leaves = regions.flatMap(({ tree }) => leavesOf(tree));
  if (leaves.length < 2) return;
  const splits = regions.flatMap(({ tree }) => splitsBottomUp(tree));
  const movable: FitNode[] = [...leaves, ...splits].filter((node) => node.parent !== null);
  const spacing = regions[0].room.spacing;
  const logs = new Float64Array(leaves.length);
  const unevenness = (): number => {
    let next = 0;
    for (const { tree, room } of regions) {
      forEachLeafArea(tree, room.w, room.h, room.spacing, (leaf, area) => {
        logs[next++] = Math.log(Math.max(area, 1e-12) / targets[leaf.photo]);
      });
    }
    return areaUnevenness(logs);
  };
  const shapeErrors = (): number[] =>
    regions.map(({ tree, room }) => shapeError(tree, room.w, room.h));
  let current = unevenness();
  const allowed = shapeErrors().map((error) => Math.max(SHAPE_SLACK, error));
  const moves = Math.min(MOST_MOVES, MOVES_PER_LEAF * leaves.length);
  for (let move = 0; move < moves; move++) {
    const kind = random();
    const undo =
      kind < 0.4
        ? tradeAtRandom(leaves, targets, spacing, random)
        : kind < 0.8
          ? exchangeAlike(movable, spacing, random)
          : turnAtRandom(splits, spacing, random);
    if (undo === null) continue;
    if (shapeErrors().every((error, i) => error <= allowed[i])) {
      const next = unevenness();
      if (next < current - 1e-12) {
        current = next;
        continue;
      }
    }
    undo();
  }
}

/** Trades the photos of two random leaves of different shape or target; returns the undo. */
function tradeAtRandom(
  leaves: readonly FitLeaf[],
  targets: readonly number[],
  spacing: number,
  random: Random,
): (() => void) | null {
  const first = leaves[Math.floor(random() * leaves.length)];
  const second = leaves[Math.floor(random() * leaves.length)];
  if (
    first === second ||
    (first.aspect === second.aspect && targets[first.photo] === targets[second.photo])
  )
    return null;
  swapPhotos(first, second, spacing);
  return () => swapPhotos(first, second, spacing);
}

/** Nodes looked at for the one shaped most like a randomly chosen node. */
const ALIKE_SAMPLE = 8;

/**
 * Exchanges a random subtree with the one of a few others, neither inside the other, whose shape
 * is closest to its own: a group of small cells and a large cell of about the same shape trade
 * places, which evens the areas while the tree keeps its shape. Returns the undo.
 */
function exchangeAlike(
  nodes: readonly FitNode[],
  spacing: number,
  random: Random,
): (() => void) | null {
  if (nodes.length < 2) return null;
  const first = nodes[Math.floor(random() * nodes.length)];
  let second: FitNode | null = null;
  let closest = Infinity;
  for (let k = 0; k < ALIKE_SAMPLE; k++) {
    const other = nodes[Math.floor(random() * nodes.length)];
    if (other.parent === first.parent || contains(first, other) || contains(other, first)) continue;
    const difference = Math.abs(Math.log(other.A / first.A));
    if (difference < closest) {
      closest = difference;
      second = other;
    }
  }
  if (second === null) return null;
  const pair = second;
  exchangeSubtrees(first, pair, spacing);
  return () => exchangeSubtrees(first, pair, spacing);
}

/** Whether `inner` is `outer` or lies within it. */
function contains(outer: FitNode, inner: FitNode): boolean {
  for (let node: FitNode | null = inner; node !== null; node = node.parent) {
    if (node === outer) return true;
  }
  return false;
}

/** Puts each of two subtrees (neither inside the other) where the other was. */
function exchangeSubtrees(first: FitNode, second: FitNode, spacing: number): void {
  const firstParent = first.parent as FitSplit;
  const secondParent = second.parent as FitSplit;
  if (firstParent.a === first) firstParent.a = second;
  else firstParent.b = second;
  if (secondParent.a === second) secondParent.a = first;
  else secondParent.b = first;
  first.parent = secondParent;
  second.parent = firstParent;
  updateFrom(firstParent, spacing);
  updateFrom(secondParent, spacing);
}

/** Turns a random split from side by side to stacked or back; returns the undo. */
function turnAtRandom(
  splits: readonly FitSplit[],
  spacing: number,
  random: Random,
): (() => void) | null {
  if (splits.length === 0) return null;
  const split = splits[Math.floor(random() * splits.length)];
  const turn = (): void => {
    split.orient = split.orient === 'row' ? 'col' : 'row';
    updateFrom(split, spacing);
  };
  turn();
  return turn;
}
