import type { LayoutNode } from './types';

/**
 * A slicing tree over photos whose every subtree knows its width for a given
 * height as the affine function w = A·h + B. A leaf is w = aspect·h; cells set
 * side by side share their height, so their functions add up with one gap
 * between them; stacked cells share their width, which combines in the
 * inverse form. The spacing is part of B, so a tree fitted this way fills its
 * region exactly with the gaps as set.
 */
export type FitNode = FitLeaf | FitSplit;

interface FitBase {
  A: number;
  B: number;
  parent: FitSplit | null;
}

export interface FitLeaf extends FitBase {
  kind: 'leaf';
  /** Index of the photo shown, into the list the tree was built from. */
  photo: number;
  /** The photo's width / height. */
  aspect: number;
  /** Factor on the photo's aspect that the cell takes: 1 is its exact shape. */
  stretch: number;
}

export interface FitSplit extends FitBase {
  kind: 'split';
  orient: 'row' | 'col';
  a: FitNode;
  b: FitNode;
  leaves: number;
}

export function fitLeaf(photo: number, aspect: number): FitLeaf {
  return { kind: 'leaf', photo, aspect, stretch: 1, A: aspect, B: 0, parent: null };
}

export function fitSplit(orient: 'row' | 'col', a: FitNode, b: FitNode, spacing: number): FitSplit {
  const node: FitSplit = {
    kind: 'split',
    orient,
    a,
    b,
    leaves: leafCount(a) + leafCount(b),
    A: 0,
    B: 0,
    parent: null,
  };
  a.parent = node;
  b.parent = node;
  combine(node, spacing);
  return node;
}

export function leafCount(node: FitNode): number {
  return node.kind === 'leaf' ? 1 : node.leaves;
}

/** A width function w = A·h + B. */
export interface WidthFunction {
  A: number;
  B: number;
}

/** The width function of two parts side by side ("row") or stacked ("col") with a gap. */
export function combinedWidth(
  orient: 'row' | 'col',
  a: WidthFunction,
  b: WidthFunction,
  spacing: number,
): WidthFunction {
  if (orient === 'row') return { A: a.A + b.A, B: a.B + b.B + spacing };
  const A = 1 / (1 / a.A + 1 / b.A);
  return { A, B: A * (a.B / a.A + b.B / b.A - spacing) };
}

/** Works out a split's width function and leaf count from its children's. */
function combine(node: FitSplit, spacing: number): void {
  node.leaves = leafCount(node.a) + leafCount(node.b);
  const { A, B } = combinedWidth(node.orient, node.a, node.b, spacing);
  node.A = A;
  node.B = B;
}

export function widthAt(node: FitNode, height: number): number {
  return node.A * height + node.B;
}

export function heightAt(node: FitNode, width: number): number {
  return (width - node.B) / node.A;
}

/** Brings the width functions on the way from a changed leaf to the root up to date. */
export function updateUpwards(leaf: FitLeaf, spacing: number): void {
  leaf.A = leaf.aspect * leaf.stretch;
  updateFrom(leaf.parent, spacing);
}

/** Brings the width functions of a changed split and those above it up to date. */
export function updateFrom(split: FitSplit | null, spacing: number): void {
  for (let node = split; node !== null; node = node.parent) combine(node, spacing);
}

/** The leaves in depth-first order, `a` before `b`: the order of their slot numbers. */
export function leavesOf(root: FitNode): FitLeaf[] {
  const leaves: FitLeaf[] = [];
  const stack: FitNode[] = [root];
  while (stack.length > 0) {
    const node = stack.pop() as FitNode;
    if (node.kind === 'leaf') leaves.push(node);
    else stack.push(node.b, node.a);
  }
  return leaves;
}

/** The splits, every one after all of its descendants. */
export function splitsBottomUp(root: FitNode): FitSplit[] {
  const splits: FitSplit[] = [];
  const stack: FitNode[] = [root];
  while (stack.length > 0) {
    const node = stack.pop() as FitNode;
    if (node.kind === 'split') {
      splits.push(node);
      stack.push(node.a, node.b);
    }
  }
  return splits.reverse();
}

/** How far one leaf's cell may stray from its photo's shape, as bounds on its stretch. */
export interface StretchBounds {
  low: number;
  high: number;
}

/** Stretches within this factor are shared by every leaf before any leaf leaves its bounds. */
const SHARED_RANGE = Math.E;
const FIT_STEPS = 60;

/**
 * Sets every leaf's stretch so that the tree's width at `height` is `width`:
 * one common stretch, each leaf held within its bounds, so that the small
 * remaining difference is spread as crop over all cells. Beyond what the
 * bounds allow, all stretches move on together. The fit is exact whenever
 * any stretch reaches it; otherwise the closest one is kept.
 */
export function fitToRegion(
  root: FitNode,
  width: number,
  height: number,
  spacing: number,
  bounds: (leaf: FitLeaf) => StretchBounds,
): void {
  const leaves = leavesOf(root);
  const splits = splitsBottomUp(root);
  const limits = leaves.map((leaf) => {
    const { low, high } = bounds(leaf);
    return { low: Math.log(low), high: Math.log(high) };
  });
  const shared = Math.log(SHARED_RANGE);
  const apply = (t: number): number => {
    const inner = Math.min(shared, Math.max(-shared, t));
    const beyond = t - inner;
    leaves.forEach((leaf, i) => {
      const held = Math.min(limits[i].high, Math.max(limits[i].low, inner));
      leaf.stretch = Math.exp(held + beyond);
      leaf.A = leaf.aspect * leaf.stretch;
    });
    for (const split of splits) combine(split, spacing);
    return widthAt(root, height) - width;
  };
  let low = -4 * shared;
  let high = 4 * shared;
  if (!(apply(low) < 0) || !(apply(high) > 0)) {
    // No stretch reaches the region (no room for the gaps, or none needed): stay at the shapes.
    apply(0);
    return;
  }
  for (let step = 0; step < FIT_STEPS; step++) {
    const middle = (low + high) / 2;
    if (apply(middle) < 0) low = middle;
    else high = middle;
  }
  apply((low + high) / 2);
}

/**
 * The plan's form of the tree laid out in width × height: each split's ratio
 * is its first child's share of the divided length at that size, so the plan
 * reproduces the fitted cells. Leaves are numbered from `firstSlot`
 * depth-first, or each by the slot that `firstSlot` gives it. Where a share is not positive (no room for the gaps) the cut
 * follows the leaf counts instead.
 */
export function toLayoutNode(
  root: FitNode,
  width: number,
  height: number,
  spacing: number,
  firstSlot: number | ((leaf: FitLeaf) => number),
): LayoutNode {
  let slot = typeof firstSlot === 'number' ? firstSlot : 0;
  const build = (node: FitNode, w: number, h: number): LayoutNode => {
    if (node.kind === 'leaf')
      return { kind: 'leaf', slot: typeof firstSlot === 'number' ? slot++ : firstSlot(node) };
    const { a, b, orient } = node;
    const sizeA = orient === 'row' ? widthAt(a, h) : heightAt(a, w);
    const sizeB = orient === 'row' ? widthAt(b, h) : heightAt(b, w);
    const ratio =
      sizeA > 0 && sizeB > 0 && Number.isFinite(sizeA + sizeB)
        ? sizeA / (sizeA + sizeB)
        : leafCount(a) / node.leaves;
    const share = Math.min(1 - 1e-9, Math.max(1e-9, ratio));
    const length = Math.max(0, (orient === 'row' ? w : h) - spacing);
    const first = orient === 'row' ? build(a, length * share, h) : build(a, w, length * share);
    const second =
      orient === 'row' ? build(b, length * (1 - share), h) : build(b, w, length * (1 - share));
    return { kind: 'split', orient, ratio: share, a: first, b: second };
  };
  return build(root, width, height);
}
