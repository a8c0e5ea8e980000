import {
  fitLeaf,
  fitSplit,
  fitToRegion,
  leavesOf,
  toLayoutNode,
  type FitNode,
} from './fitted-tree';
import { stretchBounds } from './photo-candidate';
import { shapeError } from './photo-tree';
import { boundingBox, pathTo, slotsOf } from './plan-parts';
import { planRects } from './plan';
import type { ArrangePhoto, Assignment, LayoutNode, LayoutPlan, Rect } from './types';

// With cells shaped like their photos, a turned photo no longer fits its cell. Rather than a new
// arrangement, only the smallest part of the plan around it that can take the new shape is
// fitted again: every photo keeps its slot (swaps made by hand stay), and the cells outside that
// part, locked ones among them, keep their rectangles.

/** No cell may stray further than this factor from its photo's shape. */
const MOST_OFF = 1.15;

/** A part whose shape is this close to its rectangle (|ln| of the width ratio) takes the turn. */
const CLOSE_ENOUGH = 0.02;

export interface PlanGeometryInput {
  inner: Rect;
  spacing: number;
  centerScale: number;
}

/**
 * The plan with the part around `turnedId`'s slot fitted again to the photos' shapes as they are
 * now (`photos` after the turn); the lowest part without a locked photo (other than the turned
 * one) whose shape comes within `CLOSE_ENOUGH` of its rectangle, or the closest of them, its
 * splits' directions kept or the turned photo's own split turned. Null when the photo is not
 * placed, no part around it is free of locks, or the part would stretch a cell over 1.15 ×.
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
  const locked = new Set(lockedIds.filter((id) => id !== turnedId));
  const turnedSlot = assignment.indexOf(turnedId);
  if (turnedSlot < 0) return null;

  for (const panel of plan.panels) {
    const path = pathTo(panel.tree, turnedSlot);
    if (path === null) continue;
    let best: { node: LayoutNode; tree: FitNode; rect: Rect; error: number } | null = null;
    // From the turned photo's own split upwards, while no locked photo is inside.
    for (let depth = path.length - 2; depth >= 0; depth--) {
      const node = path[depth];
      const slots = slotsOf(node);
      if (slots.some((slot) => locked.has(assignment[slot] ?? ''))) break;
      const rect = boundingBox(slots.map((slot) => cells[slot]));
      if (rect === null || slots.some((slot) => photoIn(slot) === undefined)) break;
      const aspectOf = (slot: number): number => {
        const photo = photoIn(slot) as ArrangePhoto;
        return photo.width / photo.height;
      };
      const parent = path[path.length - 2];
      for (const turnParent of [false, true]) {
        const tree = fitTreeOf(node, aspectOf, geometry.spacing, turnParent ? parent : null);
        const error = shapeError(tree, rect.w, rect.h);
        if (best === null || error < best.error - 1e-12) best = { node, tree, rect, error };
      }
      if (best !== null && best.error <= CLOSE_ENOUGH) break;
    }
    if (best === null) return null;
    const { tree, rect, node } = best;
    fitToRegion(tree, rect.w, rect.h, geometry.spacing, (leaf) =>
      stretchBounds(photoIn(leaf.photo) as ArrangePhoto),
    );
    // A part that cannot take the new shape without stretching a cell too far is left to a new
    // arrangement, which keeps the locked cells.
    if (leavesOf(tree).some((leaf) => Math.abs(Math.log(leaf.stretch)) >= Math.log(MOST_OFF))) {
      return null;
    }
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
