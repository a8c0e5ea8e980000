// The Layout panel's choice of cell shapes. A new choice re-arranges at once.
import type { CellShapes } from '../../arrange';
import { requestArrangement } from './arrange-requests';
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

export function setCellShapes(shapes: CellShapes): void {
  if (shapes === doc.layout.cellShapes) return;
  doc.layout.cellShapes = shapes;
  requestArrangement();
}
