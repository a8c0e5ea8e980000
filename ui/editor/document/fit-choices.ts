// The photo fit choices, shared by the Style panel and the stage's cell menu.
import type { FitMode } from './types';

export interface FitChoice {
  label: string;
  value: FitMode;
  tooltip: string;
}

export const FIT_CHOICES: readonly FitChoice[] = [
  { label: 'Smart', value: 'smart', tooltip: 'Fill, but keep all detected faces in frame' },
  { label: 'Whole', value: 'contain', tooltip: 'Show the whole photo (letterboxed)' },
  { label: 'Fill', value: 'cover', tooltip: 'Fill the cell, crop the rest' },
];
