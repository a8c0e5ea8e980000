// Lengths in the page's three units and their conversion to whole output pixels.
import type { LengthUnit } from './types';

export const MM_PER_INCH = 25.4;

/**
 * A length in `unit` as whole output pixels at `dpi`, halves rounded up (towards positive infinity,
 * as Math.round does). Millimetres divide by 25.4 first. A length or DPI that is no number (an
 * emptied field, stored as NaN or read back from a file as null) gives 0, so the read-out still
 * shows the other side; validation reports the field.
 */
export function toPixels(value: number, unit: LengthUnit, dpi: number): number {
  const pixels = Math.round(unit === 'px' ? value : toInches(value, unit, dpi) * dpi);
  return Number.isNaN(pixels) ? 0 : pixels;
}

function toInches(value: number, unit: LengthUnit, dpi: number): number {
  if (unit === 'in') return value;
  if (unit === 'mm') return value / MM_PER_INCH;
  return value / dpi;
}

/** A length re-expressed in another unit, unrounded; the same unit returns it unchanged. */
export function convertLength(
  value: number,
  from: LengthUnit,
  to: LengthUnit,
  dpi: number,
): number {
  if (from === to) return value;
  const inches = toInches(value, from, dpi);
  if (to === 'in') return inches;
  if (to === 'mm') return inches * MM_PER_INCH;
  return inches * dpi;
}
