// With cells shaped like their photos, a change of the page's proportions (size, orientation,
// margins, spacing, centre size) would stretch the stored plan and with it every cell, so such a
// change asks for a new arrangement instead; locks are kept as in a shuffle. Varied plans stretch.
import { toRaw, watch } from 'vue';
import { planRects, type LayoutPlan, type Rect } from '../../arrange';
import { requestArrangement } from './arrange-requests';
import { contentRect, spacingAndMarginPx } from './page-geometry';
import { doc } from './store';

/**
 * Cells whose shape changes by less than this factor still show their photos as before: a new
 * DPI or unit moves the page's pixels by rounding only, which is no reason for a new layout.
 */
const UNSEEN_RESHAPE = 1.01;

/** What a plan is laid out in. */
export interface PlanGeometry {
  inner: Rect;
  spacing: number;
  centerScale: number;
}

export function currentPlanGeometry(): PlanGeometry {
  return {
    inner: contentRect(),
    spacing: spacingAndMarginPx().spacing,
    centerScale: doc.style.centerScale,
  };
}

/**
 * Whether laying the plan out in `after` instead of `before` visibly changes the shape of a cell
 * that `after` has room for. A page without room for any cell (an invalid size, say) has nothing
 * to re-arrange into.
 */
export function reshapesCells(
  plan: LayoutPlan,
  before: PlanGeometry,
  after: PlanGeometry,
): boolean {
  const shapes = ({ inner, spacing, centerScale }: PlanGeometry): (number | null)[] =>
    planRects(plan, inner, spacing, centerScale).map((cell) =>
      cell !== null && cell.w > 0 && cell.h > 0 ? cell.w / cell.h : null,
    );
  const was = shapes(before);
  const limit = Math.log(UNSEEN_RESHAPE);
  return shapes(after).some((now, slot) => {
    if (now === null) return false;
    const then = was[slot];
    return then === null || Math.abs(Math.log(now / then)) > limit;
  });
}

/**
 * Follows the document: in "Match photos" mode, a change of geometry that reshapes the current
 * plan's cells against the geometry the plan was made for asks for a new arrangement. Undo and
 * opening a file bring their own plan with their geometry and ask for nothing. Returns the stop.
 */
export function keepPhotoShapes(): () => void {
  let madeFor = currentPlanGeometry();
  return watch(
    () => ({
      layout: toRaw(doc.layout),
      plan: toRaw(doc.layout.plan),
      geometry: currentPlanGeometry(),
    }),
    (now, before) => {
      if (now.layout !== before.layout || now.plan !== before.plan) {
        madeFor = now.geometry;
        return;
      }
      if (doc.layout.cellShapes !== 'photo' || now.plan === null) return;
      if (reshapesCells(now.plan, madeFor, now.geometry)) requestArrangement();
    },
  );
}
