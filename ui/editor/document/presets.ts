// Named page sizes for print, social media and screens, and which one a page matches.
import { pagePixelSize } from './page-geometry';
import type { LengthUnit, PageSettings } from './types';

export interface PagePreset {
  name: string;
  unit: LengthUnit;
  width: number;
  height: number;
}

export const PAGE_PRESETS: readonly PagePreset[] = [
  { name: 'Print · A5', unit: 'mm', width: 148, height: 210 },
  { name: 'Print · A4', unit: 'mm', width: 210, height: 297 },
  { name: 'Print · A3', unit: 'mm', width: 297, height: 420 },
  { name: 'Print · A2', unit: 'mm', width: 420, height: 594 },
  { name: 'Print · Letter', unit: 'mm', width: 215.9, height: 279.4 },
  { name: 'Print · Square 30cm', unit: 'mm', width: 300, height: 300 },
  { name: 'Social · Square post', unit: 'px', width: 1080, height: 1080 },
  { name: 'Social · Portrait post', unit: 'px', width: 1080, height: 1350 },
  { name: 'Social · Story', unit: 'px', width: 1080, height: 1920 },
  { name: 'Web · HD landscape', unit: 'px', width: 1920, height: 1080 },
  { name: 'Web · 4K landscape', unit: 'px', width: 3840, height: 2160 },
];

/** Screen presets are meant at screen resolution, print presets at print resolution. */
const PRESET_DPI: Record<LengthUnit, number> = { px: 96, mm: 300, in: 300 };

/** Sets the page's size, unit and DPI from a preset; its quality stays. */
export function applyPreset(page: PageSettings, preset: PagePreset): void {
  page.unit = preset.unit;
  page.width = preset.width;
  page.height = preset.height;
  page.dpi = PRESET_DPI[preset.unit];
}

/** Pixel sizes this close count as the same page, so a size typed in another unit still matches. */
const MATCH_TOLERANCE_PX = 2;

/**
 * The first preset whose pixel size at the page's DPI is within 2 px of the page's on both sides,
 * or null. Orientation counts: a landscape A4 matches nothing.
 */
export function matchingPreset(page: PageSettings): PagePreset | null {
  const size = pagePixelSize(page);
  return (
    PAGE_PRESETS.find((preset) => {
      const presetSize = pagePixelSize({ ...page, ...preset });
      return (
        Math.abs(presetSize.width - size.width) <= MATCH_TOLERANCE_PX &&
        Math.abs(presetSize.height - size.height) <= MATCH_TOLERANCE_PX
      );
    }) ?? null
  );
}
