// The Layout panel's choice of cell shapes. A new choice re-arranges at once; going back to a
// choice brings back the layout it had, as long as the photos, their shapes, the centre and the
// page are as they were then.
import { toRaw } from 'vue';
import type { Assignment, CellShapes, LayoutPlan } from '../../arrange';
import { requestArrangement } from './arrange-requests';
import { currentPlanGeometry } from './photo-shape-keeping';
import { doc } from './store';

export const CELL_SHAPE_CHOICES: readonly { label: string; value: CellShapes; tooltip?: string }[] =
  [
    { label: 'Varied', value: 'varied' },
    {
      label: 'Match photos',
      value: 'photo',
      tooltip: 'Each cell takes its photo’s shape, so almost nothing is cropped',
    },
  ];

interface KeptLayout {
  plan: LayoutPlan;
  assignment: Assignment;
  /** What the layout was made for: it comes back only onto the same. */
  madeFor: string;
}

/** The layout each choice had when another was chosen. */
const kept = new Map<CellShapes, KeptLayout>();

/** The photos with their shapes, the centre and the page's geometry, as one text. */
function madeForNow(): string {
  return JSON.stringify({
    photos: doc.photos.map(({ id, width, height }) => [id, width, height]),
    centre: toRaw(doc.centerpiece),
    geometry: currentPlanGeometry(),
  });
}

export function setCellShapes(shapes: CellShapes): void {
  if (shapes === doc.layout.cellShapes) return;
  const { plan, assignment } = toRaw(doc.layout);
  const madeFor = madeForNow();
  if (plan !== null)
    kept.set(doc.layout.cellShapes, { plan, assignment: [...assignment], madeFor });
  doc.layout.cellShapes = shapes;
  const before = kept.get(shapes);
  if (before !== undefined && before.madeFor === madeFor) {
    doc.layout.plan = before.plan;
    doc.layout.assignment = [...before.assignment];
  } else {
    requestArrangement();
  }
}
