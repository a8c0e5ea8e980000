import {
  fitLeaf,
  fitSplit,
  heightAt,
  leavesOf,
  updateUpwards,
  widthAt,
  type FitLeaf,
  type FitNode,
} from './fitted-tree';
import type { Random } from './random';

/** Sets this small are tried in every shape of tree, the one closest to its region kept. */
const SMALL_SET = 3;

/** A part whose first sibling overran still keeps this share of its planned length. */
const LEAST_SHARE = 0.3;

/** Leaf swaps tried per leaf when the tree's shape is brought closer to its region's. */
const SWAPS_PER_LEAF = 6;

/** A fit this close (|ln| of the width ratio) needs no more swaps. */
const CLOSE_ENOUGH = 1e-4;

/** |ln| of how far the tree's width at `height` is from `width`; infinite when it has none. */
export function shapeError(node: FitNode, width: number, height: number): number {
  const natural = widthAt(node, height);
  return natural > 0 && width > 0 ? Math.abs(Math.log(natural / width)) : Infinity;
}

/**
 * A tree over `items` (photo indices, placed in this order) for a region of
 * width × height, each cell exactly its photo's shape. Splits are cut across
 * the longer side, shared by the photos' target areas (`targets`, by photo
 * index) with a random jitter as in the varied plans; the first part is built
 * for its share, the second for what the first left over, so that it makes up
 * for the first's deviation. Small sets take whichever shape of tree comes
 * closest to their region.
 */
export function buildPhotoTree(
  items: readonly number[],
  aspects: readonly number[],
  targets: readonly number[],
  width: number,
  height: number,
  spacing: number,
  random: Random,
): FitNode {
  const build = (part: readonly number[], w: number, h: number): FitNode => {
    const k = part.length;
    if (k === 1) return fitLeaf(part[0], aspects[part[0]]);
    if (k <= SMALL_SET) return closestSmallTree(part, aspects, w, h, spacing);
    const jitter = (random() - 0.5) * (k / 2.5);
    const kA = Math.min(k - 1, Math.max(1, Math.round(k / 2 + jitter)));
    const orient = w >= h ? 'row' : 'col';
    const length = (orient === 'row' ? w : h) - spacing;
    const targetOf = (list: readonly number[]): number =>
      list.reduce((sum, photo) => sum + targets[photo], 0);
    const planned = length * (targetOf(part.slice(0, kA)) / targetOf(part));
    const least = LEAST_SHARE * (length - planned);
    if (orient === 'row') {
      const a = build(part.slice(0, kA), planned, h);
      const b = build(part.slice(kA), Math.max(least, length - widthAt(a, h)), h);
      return fitSplit('row', a, b, spacing);
    }
    const a = build(part.slice(0, kA), w, planned);
    const b = build(part.slice(kA), w, Math.max(least, length - heightAt(a, w)));
    return fitSplit('col', a, b, spacing);
  };
  return build(items, width, height);
}

/** Of the trees over two or three photos in their order, the one whose shape is closest. */
function closestSmallTree(
  part: readonly number[],
  aspects: readonly number[],
  width: number,
  height: number,
  spacing: number,
): FitNode {
  const leaf = (i: number): FitLeaf => fitLeaf(part[i], aspects[part[i]]);
  const options: (() => FitNode)[] = [];
  for (const outer of ['row', 'col'] as const) {
    if (part.length === 2) {
      options.push(() => fitSplit(outer, leaf(0), leaf(1), spacing));
      continue;
    }
    for (const inner of ['row', 'col'] as const) {
      options.push(() =>
        fitSplit(outer, leaf(0), fitSplit(inner, leaf(1), leaf(2), spacing), spacing),
      );
      options.push(() =>
        fitSplit(outer, fitSplit(inner, leaf(0), leaf(1), spacing), leaf(2), spacing),
      );
    }
  }
  let best: FitNode | null = null;
  let bestError = Infinity;
  for (const make of options) {
    const tree = make();
    const error = shapeError(tree, width, height);
    if (best === null || error < bestError) {
      best = tree;
      bestError = error;
    }
  }
  return best as FitNode;
}

/** A tree with the region it is to fill. */
export interface TreeInRegion {
  root: FitNode;
  width: number;
  height: number;
}

/**
 * Swaps photos of different shapes between leaves, within a tree or between
 * trees, while that brings the trees' shapes closer to their regions';
 * `partner` names, for a leaf's place in depth-first order over all trees,
 * the place it may swap with (null: none). Returns the remaining error of the tree that fits
 * worst.
 */
export function improveShapes(
  trees: readonly TreeInRegion[],
  spacing: number,
  partner: (place: number, count: number) => number | null,
): number {
  const leaves: FitLeaf[] = [];
  const treeOf: number[] = [];
  trees.forEach(({ root }, t) => {
    for (const leaf of leavesOf(root)) {
      leaves.push(leaf);
      treeOf.push(t);
    }
  });
  const errors = trees.map(({ root, width, height }) => shapeError(root, width, height));
  const errorOf = (t: number): number => shapeError(trees[t].root, trees[t].width, trees[t].height);
  let total = errors.reduce((sum, error) => sum + error, 0);
  const attempts = SWAPS_PER_LEAF * leaves.length;
  for (let attempt = 0; attempt < attempts && total > CLOSE_ENOUGH; attempt++) {
    const i = attempt % leaves.length;
    const j = partner(i, leaves.length);
    if (j === null || j === i || leaves[i].aspect === leaves[j].aspect) continue;
    swapPhotos(leaves[i], leaves[j], spacing);
    const ti = treeOf[i];
    const tj = treeOf[j];
    const nextI = errorOf(ti);
    const nextJ = tj === ti ? nextI : errorOf(tj);
    const change = ti === tj ? nextI - errors[ti] : nextI - errors[ti] + nextJ - errors[tj];
    if (change < 0) {
      errors[ti] = nextI;
      errors[tj] = nextJ;
      total = errors.reduce((sum, error) => sum + error, 0);
    } else {
      swapPhotos(leaves[i], leaves[j], spacing);
    }
  }
  return Math.max(0, ...errors);
}

/** Exchanges the photos of two leaves; their cells take the new photos' shapes. */
export function swapPhotos(first: FitLeaf, second: FitLeaf, spacing: number): void {
  const { photo, aspect } = first;
  first.photo = second.photo;
  first.aspect = second.aspect;
  second.photo = photo;
  second.aspect = aspect;
  updateUpwards(first, spacing);
  updateUpwards(second, spacing);
}
