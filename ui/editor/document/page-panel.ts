// What the Page panel's controls do to the page, kept apart from the component so it can be
// tested without a view. No control asks for a new arrangement: a varied plan stretches with the
// page, and cells shaped like their photos are kept by the document's follower of page changes.
import { convertPageUnit, pagePixelSize } from './page-geometry';
import { applyPreset, PAGE_PRESETS } from './presets';
import type { LengthUnit, PageSettings } from './types';

export const UNIT_CHOICES: readonly { label: string; value: LengthUnit }[] = (
  ['mm', 'in', 'px'] as const
).map((unit) => ({ label: unit, value: unit }));

export const QUALITY_CHOICES: readonly { label: string; value: number }[] = [
  { label: 'Web', value: 96 },
  { label: 'Good', value: 200 },
  { label: 'Print', value: 300 },
];

export const DEFAULT_EXPORT_QUALITY = 92;

/** Applies the named preset; "Custom…" (an empty name) changes nothing. */
export function choosePreset(page: PageSettings, name: string): void {
  const preset = PAGE_PRESETS.find((candidate) => candidate.name === name);
  if (preset) applyPreset(page, preset);
}

/** Re-expresses the size in another unit; the DPI stays. */
export function changeUnit(page: PageSettings, unit: LengthUnit): void {
  if (unit === page.unit) return;
  const { width, height } = convertPageUnit(page, unit);
  page.width = width;
  page.height = height;
  page.unit = unit;
}

export function swapOrientation(page: PageSettings): void {
  [page.width, page.height] = [page.height, page.width];
}

/**
 * The number an input holds as typed. An emptied field stays empty (NaN) rather than becoming 0,
 * so validation can name it; a typed 0 or negative number is kept as it is.
 */
export function typedNumber(input: HTMLInputElement): number {
  return input.value.trim() === '' ? Number.NaN : input.valueAsNumber;
}

/** "2480 × 3508px" and "8.7" for the default page, computed even when the page is invalid. */
export function outputReadout(page: PageSettings): { size: string; megapixels: string } {
  const { width, height } = pagePixelSize(page);
  return {
    size: `${width} × ${height}px`,
    megapixels: ((width * height) / 1_000_000).toFixed(1),
  };
}
