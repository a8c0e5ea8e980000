// The Layout panel's colour-sort switches. Each change that affects the order re-arranges.
import { requestArrangement } from '../../document/arrange-requests';
import { doc } from '../../document/store';
import type { ColourSortAxis, ColourSortMode } from '../../document/types';
import { readMissingColours } from './colour-keys';

interface ColourSortChoice<T> {
  label: string;
  value: T;
  tooltip: string;
}

export const COLOUR_SORT_MODES: readonly ColourSortChoice<ColourSortMode>[] = [
  { label: '☀ Light to dark', value: 'luminance', tooltip: 'Lightest first, darkest last' },
  { label: '🌈 Rainbow', value: 'hue', tooltip: 'Red to violet, greys at the end' },
];

export const COLOUR_SORT_AXES: readonly ColourSortChoice<ColourSortAxis>[] = [
  {
    label: '⇄ Left to right',
    value: 'horizontal',
    tooltip: 'First on the left, last on the right',
  },
  { label: '⇅ Top to bottom', value: 'vertical', tooltip: 'First at the top, last at the bottom' },
];

/** Switches colour sort; switching it on reads the missing colours first. */
export async function setColourSortEnabled(on: boolean): Promise<void> {
  doc.colourSort.enabled = on;
  if (on) await readMissingColours();
  requestArrangement();
}

export function setColourSortAxis(axis: ColourSortAxis): void {
  if (axis === doc.colourSort.axis) return;
  doc.colourSort.axis = axis;
  if (doc.colourSort.enabled) requestArrangement();
}

export function setColourSortMode(mode: ColourSortMode): void {
  if (mode === doc.colourSort.mode) return;
  doc.colourSort.mode = mode;
  if (doc.colourSort.enabled) requestArrangement();
}
