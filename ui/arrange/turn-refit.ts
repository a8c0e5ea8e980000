import {
  fitLeaf,
  fitSplit,
  fitToRegion,
  leavesOf,
  splitsBottomUp,
  toLayoutNode,
  updateFrom,
  type FitLeaf,
  type FitNode,
  type StretchBounds,
} from './fitted-tree';
import { stretchBounds } from './photo-candidate';
import { shapeError } from './photo-tree';
import { boundingBox, pathTo, slotsOf } from './plan-parts';
import { planRects } from './plan';
import type { ArrangePhoto, Assignment, LayoutNode, LayoutPlan, Rect } from './types';

// With cells shaped like their photos, a turned photo no longer fits its cell. Rather than a new
// arrangement, only the smallest part of the plan around it that can take the new shape is
// fitted again, with more of its splits turned only where its own cuts cannot take it: every
// photo keeps its slot (swaps made by hand stay), and the cells outside that part, locked ones
// among them, keep their rectangles. Only where locked cells leave no such part is the turn left
// to a new arrangement, which keeps them.

/** A part whose shape is this close to its rectangle (|ln| of the width ratio) takes the turn. */
const CLOSE_ENOUGH = 0.02;

/** No cell should stray further than this factor from its photo's shape. */
const MOST_OFF = 1.15;

/** Rounds of turning splits over a part that cannot take the turn as it is cut. */
const TURN_PASSES = 4;

/** A part of the plan fitted again, the rectangle it fills and how far its shape is off it. */
interface RefitPart {
  node: LayoutNode;
  tree: FitNode;
  rect: Rect;
  error: number;
}

export interface PlanGeometryInput {
  inner: Rect;
  spacing: number;
  centerScale: number;
}

/**
 * The plan with the part around `turnedId`'s slot fitted again to the photos' shapes as they are
 * now (`photos` after the turn): the lowest part without a locked photo (other than the turned
 * one) whose shape comes within `CLOSE_ENOUGH` of its rectangle, its splits' directions kept or
 * the turned photo's own split turned; where none does, the lowest part that comes close with
 * other splits turned as well, or else the closest of them all. Every photo keeps its slot and
 * every cell outside the part its rectangle. Null when the photo is not placed, or when locked
 * cells leave no part around it that takes its new shape within 1.15 ×.
 */
export function refitForTurn(
  plan: LayoutPlan,
  assignment: Assignment,
  photos: readonly ArrangePhoto[],
  geometry: PlanGeometryInput,
  turnedId: string,
  lockedIds: readonly string[],
): LayoutPlan | null {
  const cells = planRects(plan, geometry.inner, geometry.spacing, geometry.centerScale);
  const byId = new Map(photos.map((photo) => [photo.id, photo]));
  const photoIn = (slot: number): ArrangePhoto | undefined => {
    const id = assignment[slot];
    return typeof id === 'string' ? byId.get(id) : undefined;
  };
  const aspectOf = (slot: number): number => {
    const photo = photoIn(slot) as ArrangePhoto;
    return photo.width / photo.height;
  };
  const locked = new Set(lockedIds.filter((id) => id !== turnedId));
  const turnedSlot = assignment.indexOf(turnedId);
  if (turnedSlot < 0) return null;

  for (const panel of plan.panels) {
    const path = pathTo(panel.tree, turnedSlot);
    if (path === null) continue;
    // From the turned photo's own split upwards, while no locked photo is inside.
    const parts: { node: LayoutNode; rect: Rect }[] = [];
    let blockedByLock = false;
    for (let depth = path.length - 2; depth >= 0; depth--) {
      const node = path[depth];
      const slots = slotsOf(node);
      if (slots.some((slot) => locked.has(assignment[slot] ?? ''))) {
        blockedByLock = true;
        break;
      }
      const rect = boundingBox(slots.map((slot) => cells[slot]));
      if (rect === null || slots.some((slot) => photoIn(slot) === undefined)) break;
      parts.push({ node, rect });
    }
    // A photo alone in its band has nothing around it to refit: it is framed in its cell.
    if (parts.length === 0) return blockedByLock ? null : plan;
    const parent = path[path.length - 2];
    const closest: { best: RefitPart | null } = { best: null };
    const consider = (node: LayoutNode, rect: Rect, tree: FitNode): boolean => {
      const error = shapeError(tree, rect.w, rect.h);
      const { best } = closest;
      if (best === null || error < best.error - 1e-12) closest.best = { node, tree, rect, error };
      return error <= CLOSE_ENOUGH;
    };
    const fitted = (node: LayoutNode, turnParent: boolean): FitNode =>
      fitTreeOf(node, aspectOf, geometry.spacing, turnParent ? parent : null);
    const withCuts = (): boolean =>
      parts.some(({ node, rect }) =>
        [false, true].some((turnParent) => consider(node, rect, fitted(node, turnParent))),
      );
    const withTurns = (): boolean =>
      parts.some(({ node, rect }) => {
        const tree = fitted(node, false);
        turnSplitsToFit(tree, rect, geometry.spacing);
        return consider(node, rect, tree);
      });
    const stretchOf = (leaf: FitLeaf): StretchBounds =>
      stretchBounds(photoIn(leaf.photo) as ArrangePhoto);
    const fitsWell = (): boolean => {
      const { tree, rect } = closest.best as RefitPart;
      fitToRegion(tree, rect.w, rect.h, geometry.spacing, stretchOf);
      return leavesOf(tree).every((leaf) => Math.abs(Math.log(leaf.stretch)) < Math.log(MOST_OFF));
    };
    // Locked cells keep their rectangles: where the parts they leave free cannot take the new
    // shape within 1.15 ×, the turn is left to a new arrangement that keeps them.
    const taken = withCuts() || withTurns() || fitsWell();
    if (!taken && blockedByLock) return null;
    const { tree, rect, node } = closest.best as RefitPart;
    fitToRegion(tree, rect.w, rect.h, geometry.spacing, stretchOf);
    const refitted = toLayoutNode(tree, rect.w, rect.h, geometry.spacing, (leaf) => leaf.photo);
    return {
      ...plan,
      panels: plan.panels.map((other) =>
        other === panel ? { ...other, tree: replaced(other.tree, node, refitted) } : other,
      ),
    };
  }
  return null;
}

/** Turns splits of the tree, lowest first, while that brings its shape closer to the rectangle's. */
function turnSplitsToFit(tree: FitNode, rect: Rect, spacing: number): void {
  const splits = splitsBottomUp(tree);
  let error = shapeError(tree, rect.w, rect.h);
  for (let pass = 0; pass < TURN_PASSES && error > CLOSE_ENOUGH; pass++) {
    let improved = false;
    for (const split of splits) {
      if (error <= CLOSE_ENOUGH) break;
      split.orient = split.orient === 'row' ? 'col' : 'row';
      updateFrom(split, spacing);
      const next = shapeError(tree, rect.w, rect.h);
      if (next < error - 1e-9) {
        error = next;
        improved = true;
      } else {
        split.orient = split.orient === 'row' ? 'col' : 'row';
        updateFrom(split, spacing);
      }
    }
    if (!improved) break;
  }
}

/** The fitted form of a plan's subtree, each leaf its slot's photo's shape; `turned` flipped. */
function fitTreeOf(
  node: LayoutNode,
  aspectOf: (slot: number) => number,
  spacing: number,
  turned: LayoutNode | null,
): FitNode {
  if (node.kind === 'leaf') return fitLeaf(node.slot, aspectOf(node.slot));
  const orient = node === turned ? (node.orient === 'row' ? 'col' : 'row') : node.orient;
  return fitSplit(
    orient,
    fitTreeOf(node.a, aspectOf, spacing, turned),
    fitTreeOf(node.b, aspectOf, spacing, turned),
    spacing,
  );
}

/** `root` with `target` replaced by `by`; the other nodes shared. */
function replaced(root: LayoutNode, target: LayoutNode, by: LayoutNode): LayoutNode {
  if (root === target) return by;
  if (root.kind === 'leaf') return root;
  const a = replaced(root.a, target, by);
  const b = replaced(root.b, target, by);
  return a === root.a && b === root.b ? root : { ...root, a, b };
}
