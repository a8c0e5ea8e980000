// The page in output pixels: its size, whether it can be rendered, and the content rectangle that
// the arrangement fills. The arrange driver, the stage and the export all measure from here, so
// they agree to the pixel.
import type { Rect } from '../../arrange';
// The contract module itself, so that tests which stand in for the bridge keep the real limits.
import { OUTPUT_LIMITS } from '../../platform/contract';
import { doc } from './store';
import type { LengthUnit, PageSettings, StyleSettings } from './types';
import { convertLength, toPixels } from './units';

export const MAX_OUTPUT_SIDE = OUTPUT_LIMITS.maxSide;
export const MAX_OUTPUT_AREA = OUTPUT_LIMITS.maxArea;
export const MAX_DPI = OUTPUT_LIMITS.maxDpi;
/** Print shops ask for 3 mm; more than this is never asked for. */
export const MAX_BLEED_MM = 10;

export interface PixelSize {
  width: number;
  height: number;
}

export function pagePixelSize(page: PageSettings = doc.page): PixelSize {
  return {
    width: toPixels(page.width, page.unit, page.dpi),
    height: toPixels(page.height, page.unit, page.dpi),
  };
}

/** Why the typed bleed is refused (never clamped), or null. */
export function bleedProblem(page: PageSettings = doc.page): string | null {
  const bleed = page.bleedMm ?? 0;
  return typeof bleed === 'number' && bleed >= 0 && bleed <= MAX_BLEED_MM
    ? null
    : `Bleed must be between 0 and ${MAX_BLEED_MM} mm.`;
}

/** The bleed in whole output pixels: 0 without one. */
export function bleedPixels(page: PageSettings = doc.page): number {
  return page.bleedMm ? toPixels(page.bleedMm, 'mm', page.dpi) : 0;
}

/**
 * Why the page cannot be rendered, or null when it can. Any number may be typed; this catches it.
 * The size limits hold for the page with its bleed.
 */
export function validatePage(page: PageSettings = doc.page): string | null {
  const bleedInvalid = bleedProblem(page);
  if (bleedInvalid) return bleedInvalid;
  const size = pagePixelSize(page);
  const width = size.width + 2 * bleedPixels(page);
  const height = size.height + 2 * bleedPixels(page);
  const numbers = [page.width, page.height, page.dpi];
  // An emptied input leaves no number at all; typeof guards against that as well as NaN.
  if (numbers.some((n) => typeof n !== 'number' || !Number.isFinite(n))) {
    return 'Page size and DPI must be finite numbers.';
  }
  if (numbers.some((n) => n <= 0)) return 'Page size and DPI must be greater than zero.';
  if (page.dpi > MAX_DPI) return `DPI is capped at ${MAX_DPI}.`;
  if (width > MAX_OUTPUT_SIDE || height > MAX_OUTPUT_SIDE || width * height > MAX_OUTPUT_AREA) {
    const megapixels = MAX_OUTPUT_AREA / 1_000_000;
    return `Output is too large (${width} x ${height}px). Keep it under ${MAX_OUTPUT_SIDE}px per side and ${megapixels} MP.`;
  }
  return null;
}

/** Whole pixels for `px`, two decimals for `mm` and `in`. */
function roundForDisplay(value: number, unit: LengthUnit): number {
  return unit === 'px' ? Math.round(value) : Math.round(value * 100) / 100;
}

/** The page size in another unit at the page's DPI, rounded for display. */
export function convertPageUnit(page: PageSettings, unit: LengthUnit): PixelSize {
  const convert = (value: number) =>
    roundForDisplay(convertLength(value, page.unit, unit, page.dpi), unit);
  return { width: convert(page.width), height: convert(page.height) };
}

/** Spacing and margin in output pixels; they are millimetres on every page, converted at its DPI. */
export function spacingAndMarginPx(
  page: PageSettings = doc.page,
  style: StyleSettings = doc.style,
): { spacing: number; margin: number } {
  return {
    spacing: toPixels(style.spacingMm, 'mm', page.dpi),
    margin: toPixels(style.marginMm, 'mm', page.dpi),
  };
}

/** The inner rectangle of the page that the arrangement fills. */
export function contentRect(page: PageSettings = doc.page, style: StyleSettings = doc.style): Rect {
  const { width, height } = pagePixelSize(page);
  const { margin } = spacingAndMarginPx(page, style);
  return { x: margin, y: margin, w: width - 2 * margin, h: height - 2 * margin };
}
